#pragma once
// TDataSetLoader: reads the rest of a table that opened with its first
// records only (TADOTable::SetFirstReadRows), in the event loop's idle time,
// so that the window shows and answers at once while the rest comes.
//
// While the bound dataset is open and loading, a zero-interval timer reads
// one slice (TDataSet::LoadSlice) each time the event loop has nothing else
// to do; keys, clicks and paints go between slices. The slice size follows
// the time slices take, aiming at SliceMilliseconds each. The timer stops
// when the load ends, when the table closes and when the loader goes; a
// read error ends the load (the records read so far stay, marked
// incomplete by the dataset) and goes to the default error handler.

#include "DataSource.h"

#include <QTimer>

#include <cstddef>
#include <memory>

class TDataSetLoader
{
public:
    TDataSetLoader();
    ~TDataSetLoader();
    TDataSetLoader(const TDataSetLoader&) = delete;
    TDataSetLoader& operator=(const TDataSetLoader&) = delete;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* source);

    // How long one slice should take, in milliseconds (default 10).
    int SliceMilliseconds() const { return sliceMs_; }
    void SetSliceMilliseconds(int ms) { sliceMs_ = ms > 0 ? ms : 1; }
    // Records the next slice asks for.
    std::size_t SliceRecords() const { return sliceRecords_; }

    // True while the idle timer runs (the dataset is loading).
    bool Running() const { return timer_.isActive(); }
    // Reads one slice now, as the idle timer does.
    void ReadSlice();

private:
    class TLoaderLink;
    void Sync();

    std::unique_ptr<TLoaderLink> link_;
    QTimer timer_;
    int sliceMs_ = 10;
    std::size_t sliceRecords_ = 256;
};
