// TDBDataGrid's part of Copy and Paste: what a cell copies, which record a
// pasted line goes to, and how a pasted value reaches the table.
//
// Copy: a check-box cell copies its column's CheckTrue or CheckFalse text by
// the box's state, taken from CellContent like the painted box; every other
// cell copies the text it shows. Records are read where they stand, so the
// table does not move.
//
// Paste: with the table closed it stops at once with a message that no
// table is open. Line 0 makes the record of the origin row current (a pending new
// record that nothing was written into is dropped first, and the row's
// record is found again); line k then goes to the record k places after it,
// and lines past the table's last record are not written: a paste never
// appends records. On an empty table line 0 goes to the blank row, and its
// first value makes the new record (the data source inserts when an empty
// table is put into edit state). Each value is one edit through the data
// source, one assignment through the field's own text conversion (a text
// longer than the field's size cut to it first) and, with epCell, one post. Check boxes, columns without a field and large objects
// whose placeholder is pasted back keep their values.

#include "DBDataGrid.h"

#include "CellDisplay.h"
#include "FooterCalc.h"
#include "PasteMessages.h"

QString TDBDataGrid::CopyTextOf(int col, int row) const
{
    const TCellContent content = CellContent(col, row);
    if (content.kind != TCellKind::CheckBox)
        return content.text;
    const TDBGridColumnItem* item = ItemOf(col);
    return !item ? QString() : content.checked ? item->CheckTrue : item->CheckFalse;
}

bool TDBDataGrid::BeginPasteLine(int line, int row)
{
    TDataSet* dataSet = ActiveDataSet();
    // With the table closed no cell can take a value: say so, rather than
    // count lines as if records had run out.
    if (!dataSet)
        throw EDataGridError(kNoTableToPasteMessage);
    if (line == 0) {
        if (dataSet->IsEmpty()) {
            pasteFirstRecord_ = 0;
            return rows_.IsDataRow(row);
        }
        if (rows_.RecordOfRow(row) < 0)
            return false;
        MoveToRecordRow(row, false);
        pasteFirstRecord_ = dataSet->RecordIndex();
        return pasteFirstRecord_ >= 0;
    }
    const int target = pasteFirstRecord_ + line;
    if (!ReadRecordsThrough(target))
        return false;
    if (target != dataSet->RecordIndex())
        dataSet->MoveBy(target - dataSet->RecordIndex());
    return dataSet->RecordIndex() == target;
}

bool TDBDataGrid::CanPasteCell(int col, int row) const
{
    const TDataSet* dataSet = ActiveDataSet();
    const TDBGridColumnItem* item = ItemOf(col);
    if (!dataSet || !item || col < FixedCols() || !rows_.IsDataRow(row) || item->ReadOnly ||
        item->Editor == edNone || !dataSet->CanModify())
        return false;
    // Auto-increment fields number the records; no editor changes them
    // either.
    const TField* field = FieldOfColumn(col);
    return !field || (!field->ReadOnly() && !field->AutoIncrement());
}

bool TDBDataGrid::PasteCell(int col, int row, const QString& text)
{
    const TDBGridColumnItem* item = ItemOf(col);
    TField* field = FieldOfColumn(col);
    if (!item || !field || IsCheckBoxColumn(*item, field, showBooleanFields_))
        return false;
    // A text is no picture or binary object; and the placeholder a memo
    // shows stands for its stored text, which it must not replace.
    if (field->DataType() == ftGraphic || field->DataType() == ftBlob)
        return false;
    if (field->IsBlob() && !showMemoFields_ && text == CellContent(col, row).text)
        return false;
    // Edit state through the data source (automatic editing; on an empty
    // table this inserts the new record). Without it the field refuses the
    // assignment with its own error.
    Link().Edit();
    // A text longer than the field's size is cut to it without a message,
    // between two characters.
    field->SetText(field->FitToSize(text));
    if (editPostMode_ == epCell)
        ActiveDataSet()->Post();
    return true;
}
