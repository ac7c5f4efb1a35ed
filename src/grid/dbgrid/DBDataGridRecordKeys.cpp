// TDBDataGrid: what the Enter, Insert and Delete keys do to records, and
// which cells Enter may land on. The key decisions are the base grid's
// (GridKeys.h, DataGridAdvance.cpp); the table calls are RecordKeys.h.
//
// - Insert (AllowInsertRow): a new record before the current one; the grid
//   takes the row from the table's notification, so the cursor stands on
//   it. Works with editing off too.
// - Delete (AllowDeleteRow): the current record only, whatever block of
//   cells is selected, at once and without a question. Works with editing
//   off too.
// - Enter on a new record that nothing reached, with no editor open and
//   EditPostMode epCell: the insert is cancelled.
// - Appending (Tab or Enter past the end): the table appends a record and
//   the grid's current row follows it.

#include "DBDataGrid.h"

#include "RecordKeys.h"

bool TDBDataGrid::CanEditCell(int col, int row)
{
    if (!rows_.IsDataRow(row) || !ActiveDataSet())
        return false;
    if (IsCheckBoxCell(col, row))
        return Options().Contains(goEditing) && CanModifyCell(col);
    return EditorKindFor(col, row) != edNone;
}

bool TDBDataGrid::AppendRow()
{
    TDataSet* dataSet = ActiveDataSet();
    if (!dataSet || !dataSet->CanModify())
        return false;
    dataSet->Append();
    return true;
}

void TDBDataGrid::InsertRowKey()
{
    InsertRecordByKey(Link(), Navigation().InsertPosition);
}

void TDBDataGrid::DeleteRowKey()
{
    DeleteRecordByKey(Link());
}

bool TDBDataGrid::EnterCancelsInsert()
{
    return editPostMode_ == epCell && CancelUntouchedInsert(Link());
}
