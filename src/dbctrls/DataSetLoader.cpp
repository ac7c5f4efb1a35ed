#include "DataSetLoader.h"

#include "Application.h"

#include <QElapsedTimer>

#include <algorithm>

namespace {

// Bounds of the slice size: a slice small enough for a slow machine, and
// large enough that each timer turn does real work.
constexpr std::size_t kMinSliceRecords = 64;
constexpr std::size_t kMaxSliceRecords = std::size_t(1) << 16;

} // namespace

// Starts and stops the timer as the dataset opens, closes and loads.
class TDataSetLoader::TLoaderLink : public TDataLink
{
public:
    explicit TLoaderLink(TDataSetLoader& loader) : loader_(loader) {}

protected:
    void ActiveChanged() override { loader_.Sync(); }
    void DataSetChanged() override { loader_.Sync(); }
    void RecordsLoaded() override { loader_.Sync(); }

private:
    TDataSetLoader& loader_;
};

TDataSetLoader::TDataSetLoader() : link_(std::make_unique<TLoaderLink>(*this))
{
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout, [this] { ReadSlice(); });
}

TDataSetLoader::~TDataSetLoader()
{
    timer_.stop();
    link_.reset();
}

TDataSource* TDataSetLoader::DataSource() const { return link_->DataSource(); }

void TDataSetLoader::SetDataSource(TDataSource* source)
{
    link_->SetDataSource(source);
    Sync();
}

void TDataSetLoader::Sync()
{
    const TDataSet* dataSet = link_->Active() ? link_->DataSet() : nullptr;
    if (dataSet && dataSet->Loading()) {
        if (!timer_.isActive())
            timer_.start();
    } else {
        timer_.stop();
    }
}

void TDataSetLoader::ReadSlice()
{
    TDataSet* dataSet = link_->Active() ? link_->DataSet() : nullptr;
    if (!dataSet || !dataSet->Loading()) {
        Sync();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    // A read error ends the load; the dataset told the links (the timer
    // stopped) before the error reaches the handler.
    if (!Guarded([&] { dataSet->LoadSlice(sliceRecords_); }))
        return;
    // Half way towards the size that would have taken SliceMilliseconds.
    const double ms = std::max(clock.nsecsElapsed() / 1e6, 0.05);
    const double wanted = double(sliceRecords_) * sliceMs_ / ms;
    sliceRecords_ = std::clamp<std::size_t>(std::size_t((sliceRecords_ + wanted) / 2), kMinSliceRecords,
                                            kMaxSliceRecords);
}
