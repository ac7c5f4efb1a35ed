// Record keys. Each is one call into the table, guarded by the checks the
// grid makes before it: the table open and modifiable, a record to act on.
// The table's own state machine does the rest (Insert and Delete first
// post or drop a pending edit, as any move does), so an error leaves the
// table as it was and the grid, which follows the table's notifications,
// shows the same.

#include "RecordKeys.h"

#include "Exception.h"

namespace {

// Records read at a time when the insert needs the record after the
// current one and the table is still loading.
constexpr std::size_t kInsertSliceRecords = 4096;

TDataSet* ModifiableDataSet(TDataLink& link)
{
    TDataSet* dataSet = link.Active() ? link.DataSet() : nullptr;
    return dataSet && dataSet->CanModify() ? dataSet : nullptr;
}

} // namespace

bool InsertRecordByKey(TDataLink& link, TInsertPosition position)
{
    TDataSet* dataSet = ModifiableDataSet(link);
    if (!dataSet)
        return false;
    if (position == pInsertAfter && !dataSet->IsEmpty()) {
        // The record after this one must be read, or the table found to
        // end here, before the new record takes its place.
        while (dataSet->Loading() && dataSet->RecordIndex() >= dataSet->LoadedRecordCount() - 1)
            dataSet->LoadSlice(kInsertSliceRecords);
        // After the last record is the end: an append.
        if (dataSet->Eof()) {
            dataSet->Append();
            return true;
        }
        dataSet->Next();
    }
    dataSet->Insert();
    return true;
}

bool DeleteRecordByKey(TDataLink& link)
{
    TDataSet* dataSet = ModifiableDataSet(link);
    if (!dataSet || dataSet->IsEmpty() || dataSet->RecordIndex() < 0)
        return false;
    try {
        dataSet->Delete();
    } catch (const EUpdateConflict&) {
        if (dataSet->State() == dsBrowse)
            dataSet->RefreshRecord();
        throw;
    }
    return true;
}

bool CancelUntouchedInsert(TDataLink& link)
{
    TDataSet* dataSet = link.Active() ? link.DataSet() : nullptr;
    if (!dataSet || dataSet->State() != dsInsert || dataSet->Modified())
        return false;
    dataSet->Cancel();
    return true;
}
