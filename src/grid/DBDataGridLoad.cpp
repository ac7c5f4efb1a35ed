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
// the load ends (also when a read error ended it) every column is computed
// once, so an acMIN error shows then.
//
// A read the user waits for (LoadAll, Refresh) that lasts longer than half
// a second (BusyCursorDelay) shows a busy cursor and the number of records
// read so far in the footer strip, repainted at once since the event loop
// is not running; both go when the read ends.

#include "DBDataGrid.h"

#include "Application.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLocale>

#include <algorithm>

namespace {

// Records read per slice when a move needs more of them: small enough to
// answer at once, large enough for a page of rows.
constexpr std::size_t kMoveSliceRecords = 4096;

QString ReadingNotice(std::size_t recordsRead)
{
    return QStringLiteral("Reading records... %1 so far").arg(QLocale().toString(qulonglong(recordsRead)));
}

} // namespace

bool TDBDataGrid::FooterWaitsForRows() const
{
    const TDataSet* dataSet = ActiveDataSet();
    return dataSet && dataSet->Loading();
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
    if (dataSet && !dataSet->Loading()) {
        footerOwedByLoad_ = true;
        FooterAfterTableChange(false);
    }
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
        if (!loadWaitShown_ && loadWaitClock_.elapsed() >= busyCursorDelayMs_) {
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
        }
        break;
    }
}
