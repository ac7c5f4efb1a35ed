/*
 * Keeps one dataset bound to a list of links and relays its state to them. A source registers
 * itself with its dataset, and each link adds or removes itself through SetDataSource. Rebinding
 * the dataset or toggling Enabled tells every link ActiveChanged. State and editing queries read
 * dsInactive when the source is unbound or disabled. The destructor clears each link's
 * back-pointer, so a link outliving its source never calls into it.
 */
#include "DataSource.h"

#include <algorithm>

TDataSource::~TDataSource()
{
    // Unbinding first still runs ActiveChanged while each link's source_ points here.
    SetDataSet(nullptr);
    for (TDataLink* link : std::vector<TDataLink*>(links_))
        link->source_ = nullptr;
}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_)
        dataSet_->RemoveDataSource(this);
    dataSet_ = dataSet;
    if (dataSet_)
        dataSet_->AddDataSource(this);
    // Loops over a copy because ActiveChanged may rebind the link, which erases it from links_.
    for (TDataLink* link : std::vector<TDataLink*>(links_))
        link->ActiveChanged();
}

void TDataSource::SetEnabled(bool enabled)
{
    if (enabled == enabled_)
        return;
    // Links see the change as the dataset opening or closing.
    if (!enabled)
        ForEachLink([](TDataLink* link) { link->CheckBrowseMode(); });
    enabled_ = enabled;
    for (TDataLink* link : std::vector<TDataLink*>(links_))
        link->ActiveChanged();
}

TDataSetState TDataSource::State() const
{
    return dataSet_ && enabled_ ? dataSet_->State() : dsInactive;
}

bool TDataSource::Edit()
{
    if (State() == dsBrowse && autoEdit_)
        dataSet_->Edit();
    // State is read again because Edit may leave the dataset in insert state instead of edit
    // state.
    const TDataSetState state = State();
    return state == dsEdit || state == dsInsert;
}

void TDataSource::AddLink(TDataLink* link)
{
    links_.push_back(link);
}

void TDataSource::RemoveLink(TDataLink* link)
{
    links_.erase(std::remove(links_.begin(), links_.end(), link), links_.end());
}

// ---------------------------------------------------------------- TDataLink

TDataLink::~TDataLink()
{
    if (source_)
        source_->RemoveLink(this);
}

void TDataLink::SetDataSource(TDataSource* source)
{
    if (source == source_)
        return;
    if (source_)
        source_->RemoveLink(this);
    source_ = source;
    if (source_)
        source_->AddLink(this);
    ActiveChanged();
}

TDataSet* TDataLink::DataSet() const
{
    return source_ ? source_->DataSet() : nullptr;
}

bool TDataLink::Active() const
{
    return source_ && source_->State() != dsInactive;
}

bool TDataLink::Editing() const
{
    const TDataSetState state = source_ ? source_->State() : dsInactive;
    return state == dsEdit || state == dsInsert;
}

bool TDataLink::Edit()
{
    return source_ ? source_->Edit() : false;
}
