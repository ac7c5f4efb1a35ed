// TDBDataGrid: a table whose records are still being read.
//
// A table may open with its first records only and read the rest in slices
// (TDataSet::LoadSlice, driven from the window's idle time). Each slice
// tells the grid (RecordsLoaded): the row count and the scroll bar grow,
// and rows that came into view are painted. The grid never shows a record
// that is not read; what needs one reads it first, so that every move gives
// the result it gives after a full read:
//   - Down, Page Down, Tab and Enter read slices until the rows they may
//     reach are there (ReadRowsThrough); usually one slice, or none;
//   - Ctrl+End and the scroll bar's thumb dragged to its end read every
//     record (TDataSet::LoadAll), as do the table's own Last, RecordCount,
//     Append and a move past the last record read;
//   - Paste reads slices until its last line's record is there.
// The footer's computed cells stay empty while records are missing; when
// the load ends every column is computed once, so an acMIN error shows
// then. So that this end is no long pause on
// a large table, the calculations run along with the load: each slice
// feeds its records into them (FeedLoadFooter), and the end only adds the
// last slice's and shows the results. Anything that could change what the
// cells read as (a post, a delete, columns moved or set up again, another
// setting) starts them over from the first record.
//
// A load that a read error ended leaves its records usable, marked as
// incomplete by the table; the footer then shows no results but says so
// in its strip, until a refresh reads every record.
//
// A read the user waits for (LoadAll, Refresh) that lasts longer than half
// a second (BusyCursorDelay) shows a busy cursor and the number of records
// read so far in the footer strip, repainted at once since the event loop
// is not running; both go when the read ends.

#include "DBDataGrid.h"

#include "Application.h"

#include <QCursor>
#include <QGuiApplication>
#include <QElapsedTimer>
#include <QLocale>

#include <algorithm>
#include <utility>

namespace {

// Records read per slice when a move needs more of them: small enough to
// answer at once, large enough for a page of rows.
constexpr std::size_t kMoveSliceRecords = 4096;
// How long a slice may feed the footer's running calculations, and how
// many records it feeds between looks at the clock.
constexpr qint64 kFooterFeedMs = 3;
constexpr std::size_t kFooterFeedStep = 4096;

QString ReadingNotice(std::size_t recordsRead)
{
    return QStringLiteral("Reading records... %1 so far").arg(QLocale().toString(qulonglong(recordsRead)));
}

QString IncompleteNotice(int recordsRead)
{
    return QStringLiteral("Only the first %1 records could be read. Refresh reads the table again.")
        .arg(QLocale().toString(recordsRead));
}

} // namespace

bool TDBDataGrid::FooterWaitsForRows() const
{
    // A load that a read error ended gives no results over the records
    // read: they would pass for the table's.
    const TDataSet* dataSet = ActiveDataSet();
    return dataSet && (dataSet->Loading() || dataSet->LoadIncomplete());
}

void TDBDataGrid::SyncIncompleteNotice()
{
    if (loadWaitShown_)
        return;
    // Only its own notice is cleared: a paste may be showing its progress.
    const TDataSet* dataSet = ActiveDataSet();
    if (dataSet && dataSet->LoadIncomplete()) {
        SetFooterNotice(IncompleteNotice(dataSet->LoadedRecordCount()));
        incompleteShown_ = true;
    } else if (std::exchange(incompleteShown_, false)) {
        SetFooterNotice(QString());
    }
}

bool TDBDataGrid::ReadRecordsThrough(int record)
{
    TDataSet* dataSet = ActiveDataSet();
    if (!dataSet || record < 0)
        return false;
    if (record == kAllRows)
        dataSet->LoadAll();
    while (dataSet->Loading() && record >= dataSet->LoadedRecordCount())
        dataSet->LoadSlice(kMoveSliceRecords);
    return record < dataSet->LoadedRecordCount();
}

void TDBDataGrid::ReadRowsThrough(int row)
{
    const TDataSet* dataSet = ActiveDataSet();
    if (!dataSet || !dataSet->Loading())
        return;
    ReadRecordsThrough(row >= kAllRows - rows_.FirstDataRow() ? kAllRows : row - rows_.FirstDataRow());
    // The rows follow the table's notifications; a paste may hold those
    // back, so count once more.
    RecountRows();
}

void TDBDataGrid::LinkRecordsLoaded()
{
    const int lastBefore = rows_.LastDataRow();
    if (RecountRows()) {
        UpdateScrollBars();
        // Rows that came into view are painted; otherwise only the scroll
        // bar changed.
        const TGridLayout layout = Layout();
        if (lastBefore <= layout.LastVisibleRow())
            InvalidateGrid();
    }
    const TDataSet* dataSet = ActiveDataSet();
    if (!dataSet)
        return;
    if (dataSet->Loading()) {
        FeedLoadFooter(false);
        return;
    }
    // A load a read error ended shows no results: nothing to add.
    if (dataSet->LoadIncomplete())
        loadFooter_.reset();
    else
        FeedLoadFooter(true);
    footerOwedByLoad_ = true;
    loadFooterReady_ = loadFooter_.has_value();
    FooterAfterTableChange(false);
    loadFooterReady_ = false;
    loadFooter_.reset();
    SyncIncompleteNotice();
}

void TDBDataGrid::FeedLoadFooter(bool all)
{
    const TDataSet* dataSet = ActiveDataSet();
    const TRowStore* store = dataSet ? dataSet->BrowseRecords() : nullptr;
    const TFloatingFooter& footer = FloatingFooter();
    // Only what a computation now would read: browsing (record i is row i
    // of the store), with the footer shown and computing.
    if (!store || !footer.Visible() || !footer.EnableCalculation() || FooterHeld()) {
        loadFooter_.reset();
        return;
    }
    TLoadFooter now;
    now.dataSet = dataSet;
    now.changeCount = dataSet->ChangeCount();
    now.showBooleanFields = showBooleanFields_;
    now.showMemoFields = showMemoFields_;
    bool any = false;
    for (int col = 0; col < ColCount(); ++col) {
        TLoadFooterColumn column;
        column.calc = footer.ColumnCalc(col);
        if (IsComputedCalc(column.calc)) {
            column.field = FieldOfColumn(col);
            column.item = ItemOf(col);
            any = any || (column.field && column.item);
        }
        now.columns.push_back(column);
    }
    if (!any) {
        loadFooter_.reset();
        return;
    }
    if (!loadFooter_ || !loadFooter_->SameAs(now)) {
        now.running.resize(now.columns.size());
        now.failed.resize(now.columns.size());
        for (std::size_t c = 0; c < now.columns.size(); ++c) {
            if (now.columns[c].field && now.columns[c].item)
                now.running[c].emplace(now.columns[c].calc);
        }
        loadFooter_ = std::move(now);
    }
    TLoadFooter& load = *loadFooter_;
    std::vector<std::optional<TFooterCellReader>> readers(load.columns.size());
    for (std::size_t c = 0; c < load.columns.size(); ++c) {
        if (load.running[c])
            readers[c].emplace(FooterReader(*load.columns[c].item, load.columns[c].field));
    }
    QElapsedTimer clock;
    clock.start();
    const std::size_t end = store->RowCount();
    while (load.fed < end) {
        const std::size_t to = std::min(end, load.fed + kFooterFeedStep);
        for (std::size_t c = 0; c < load.columns.size(); ++c) {
            if (!load.running[c] || load.failed[c])
                continue;
            try {
                readers[c]->AddStored(*store, load.fed, to, *load.running[c]);
            } catch (const EDataGridError&) {
                // Only the first record throws; the error shows when the
                // results do.
                load.failed[c] = true;
            }
        }
        load.fed = to;
        if (!all && clock.elapsed() >= kFooterFeedMs)
            break;
    }
}

bool TDBDataGrid::TakeLoadFooterColumn(int col, TColumnCalculation& calc) const
{
    if (!loadFooterReady_ || !loadFooter_ || col < 0 || col >= int(loadFooter_->columns.size()))
        return false;
    const TDataSet* dataSet = ActiveDataSet();
    const TRowStore* store = dataSet ? dataSet->BrowseRecords() : nullptr;
    if (!store || loadFooter_->fed != store->RowCount() || !loadFooter_->running[col])
        return false;
    if (loadFooter_->failed[col])
        throw EDataGridError(kNotAFloatMessage);
    calc = *loadFooter_->running[col];
    return true;
}

void TDBDataGrid::LinkLoadWait(TLoadWait phase, std::size_t recordsRead)
{
    switch (phase) {
    case TLoadWait::Began:
        if (loadWaitDepth_++ == 0) {
            loadWaitClock_.start();
            loadWaitShown_ = false;
        }
        break;
    case TLoadWait::Progress:
        if (!loadWaitShown_ && loadWaitClock_.elapsed() >= BusyCursorDelay()) {
            loadWaitShown_ = true;
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        }
        if (loadWaitShown_)
            SetFooterNotice(ReadingNotice(recordsRead));
        break;
    case TLoadWait::Ended:
        if (loadWaitDepth_ > 0 && --loadWaitDepth_ == 0 && loadWaitShown_) {
            loadWaitShown_ = false;
            QGuiApplication::restoreOverrideCursor();
            SetFooterNotice(QString());
            incompleteShown_ = false;
            SyncIncompleteNotice();
        }
        break;
    }
}
