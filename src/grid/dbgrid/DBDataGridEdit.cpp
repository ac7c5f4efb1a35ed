// TDBDataGrid: record moves and editing.
//
// Moves: a move to another data row first ends the current record's edit
// (posted when something was written into it, dropped otherwise, which is
// how a new record left untouched disappears), then moves the table by the
// difference of the rows; the grid's row follows from the table's
// notification. Up while inserting only ends the insert; Down on the last
// record does nothing.
//
// Editing: an editor opens only on an editable cell (editing on, table open
// and modifiable, a bound field that is neither read-only nor
// auto-increment, a definition that is not ReadOnly, no check box). The
// preset editor kind goes to OnGetEditorType, the table enters edit state,
// the editor takes the column's spin limits or combo items, and
// OnGetEditorProp is raised around loading and placing it (TDataGrid::
// ShowEditor); then the starting key is typed. Leaving the cell writes and posts (PostCellEdit); Esc cancels the
// record's pending changes.

#include "DBDataGrid.h"

#include "Application.h"
#include "EditorChoice.h"
#include "Exception.h"
#include "WriteBack.h"

#include <algorithm>

namespace {

// Restores a flag when the scope ends, also on an error.
struct TFlagScope {
    bool& flag;
    TFlagScope(bool& f, bool value) : flag(f) { flag = value; }
    ~TFlagScope() { flag = false; }
};

} // namespace

// ---------------------------------------------------------------- record moves

void TDBDataGrid::MoveCurrentCell(TGridCoord target, bool extend)
{
    if (!ActiveDataSet()) {
        TDataGrid::MoveCurrentCell(target, extend);
        return;
    }
    target.col = std::clamp(target.col, std::min(FixedCols(), ColCount() - 1), ColCount() - 1);
    target.row = std::clamp(target.row, rows_.FirstDataRow(), rows_.LastDataRow());
    if (target.row != Row())
        MoveToRecordRow(target.row, extend);
    SetCurrentCell({target.col, Row()}, extend);
}

void TDBDataGrid::MoveToRecordRow(int row, bool extend)
{
    TDataSet* dataSet = ActiveDataSet();
    int target = rows_.RecordOfRow(row);
    if (!dataSet || target < 0 || target == dataSet->RecordIndex())
        return;
    if (dataSet->State() == dsEdit || dataSet->State() == dsInsert) {
        const bool inserting = dataSet->State() == dsInsert;
        const int insertedAt = dataSet->RecordIndex();
        const int before = dataSet->LoadedRecordCount();
        dataSet->CheckBrowseMode();
        // A dropped new record takes its row with it.
        if (inserting && dataSet->LoadedRecordCount() < before && target > insertedAt)
            --target;
    }
    TFlagScope scope(extendNextSync_, extend);
    dataSet->MoveBy(target - dataSet->RecordIndex());
}

void TDBDataGrid::MoveRows(int delta, bool extend)
{
    TDataSet* dataSet = ActiveDataSet();
    if (!dataSet) {
        TDataGrid::MoveRows(delta, extend);
        return;
    }
    if (delta > 0)
        ReadRowsThrough(Row() + delta);
    const int target = std::clamp(Row() + delta, rows_.FirstDataRow(), rows_.LastDataRow());
    if (target != Row())
        MoveCurrentCell({Col(), target}, extend);
}

void TDBDataGrid::UpKey(bool extend)
{
    // Up while inserting ends the insert without moving on: the new record
    // is posted when a value reached it, dropped otherwise.
    TDataSet* dataSet = ActiveDataSet();
    const bool inserting = dataSet && dataSet->State() == dsInsert;
    EndEdit(true);
    if (!inserting) {
        MoveRows(-1, extend);
        return;
    }
    if (dataSet->State() == dsInsert)
        dataSet->CheckBrowseMode();
}

void TDBDataGrid::TabPastEnd()
{
    // Tab past the last cell of the last record appends a record, whether
    // AdvanceInsert is on or not: this grid does not rely on record numbers
    // (dtNonSequenced).
    if (AppendRow())
        SetCurrentCell({std::min(FixedCols(), ColCount() - 1), Row()}, false);
}

void TDBDataGrid::ColumnMoved(int from, int to)
{
    if (from < columns_.Count() && to < columns_.Count())
        columns_.Move(from, to);
    RebuildFieldIndexes();
}

// ---------------------------------------------------------------- opening an editor

bool TDBDataGrid::CanModifyCell(int col) const
{
    const TDataSet* dataSet = ActiveDataSet();
    const TDBGridColumnItem* item = ItemOf(col);
    const TField* field = FieldOfColumn(col);
    return dataSet && dataSet->CanModify() && item && field && col >= FixedCols() && !item->ReadOnly &&
           !field->ReadOnly() && !field->AutoIncrement();
}

TEditorType TDBDataGrid::EditorKindFor(int col, int row)
{
    if (!Options().Contains(goEditing) || Options().Contains(goRowSelect) || !rows_.IsDataRow(row) ||
        !CanModifyCell(col) || IsCheckBoxCell(col, row))
        return edNone;
    const TField* field = FieldOfColumn(col);
    // Pictures and other binary objects are never edited as text.
    if (field->DataType() == ftGraphic || field->DataType() == ftBlob)
        return edNone;
    TEditorType kind = PresetEditorType(ItemOf(col), field, DefaultEditor());
    if (kind == edNone)
        return edNone;
    if (OnGetEditorType)
        OnGetEditorType(this, col, row, kind);
    return kind;
}

bool TDBDataGrid::BeginCellEdit(int, int)
{
    return Link().Edit();
}

QString TDBDataGrid::EditTextOf(int col, int) const
{
    const TField* field = FieldOfColumn(col);
    return field ? field->EditText() : QString();
}

void TDBDataGrid::PrepareEditor(TInplaceEditor& editor, TEditorType kind, int col)
{
    TDataGrid::PrepareEditor(editor, kind, col);
    const TDBGridColumnItem* item = ItemOf(col);
    if (!item)
        return;
    if (kind == edSpinEdit)
        static_cast<TSpinInplaceEditor&>(editor).SetLimits(item->SpinMin, item->SpinMax, item->SpinStep);
    else if (kind == edComboEdit)
        static_cast<TComboInplaceEditor&>(editor).Items = item->ComboItems;
}

TTextLimit TDBDataGrid::EditTextLimit(int col, int) const
{
    // The field's size in the unit its storage counts.
    const TField* field = FieldOfColumn(col);
    return field ? field->TextLimit() : TTextLimit();
}

void TDBDataGrid::CellEditorOpened(int col, int row)
{
    if (OnGetEditorProp)
        OnGetEditorProp(this, col, row, nullptr);
}

// ---------------------------------------------------------------- ending an edit

void TDBDataGrid::WriteCellEdit(TEditSession& session)
{
    TField* field = FieldOfColumn(session.Cell().col);
    if (!field)
        return;
    if (editPostMode_ == epCell) {
        if (HoldNewRecordEdit(*field, session))
            return;   // stored once its required values are in
        const int col = session.Cell().col;
        const bool textChanged = session.Changed();
        TCellPostOutcome outcome;
        bool tableChanged;
        {
            // The footer is computed once, after the post.
            TFooterHold hold(*this);
            outcome = PostCellEdit(Link(), *field, session, [](const std::exception& error) { HandleException(error); });
            tableChanged = hold.TableChanged();
        }
        FooterAfterCellEdit(col, outcome == TCellPostOutcome::Posted, textChanged, tableChanged);
        return;
    }
    // epRow: the value waits in the record until the row is left.
    if (!Link().Editing() || !session.NeedsWrite())
        return;
    try {
        WritePendingText(session, *field);
    } catch (const ETextTooLong&) {
        throw;  // the edit stays open for the user to shorten or cancel
    } catch (const Exception&) {
        // Refused: the field keeps its value.
    }
}

void TDBDataGrid::LinkUpdateData()
{
    // A post is about to store the record: an open editor's text goes in
    // first. Errors reach the caller of the post.
    if (!EditorMode())
        return;
    if (TField* field = FieldOfColumn(Session().Cell().col))
        WritePendingText(Session(), *field);
}

void TDBDataGrid::CancelCellEdit()
{
    if (TDataSet* dataSet = ActiveDataSet())
        dataSet->Cancel();
}

void TDBDataGrid::EscapeWithoutEditor()
{
    // No editor holds a value here (every closed edit was written or
    // cancelled): Esc drops the table's pending changes.
    if (TDataSet* dataSet = ActiveDataSet())
        dataSet->Cancel();
}

// ---------------------------------------------------------------- check boxes

void TDBDataGrid::ToggleCheckBoxCell(int col, int row)
{
    if (!Options().Contains(goEditing) || !IsCheckBoxCell(col, row) || !CanModifyCell(col))
        return;
    if (!ToggleCheckBox(Link(), *FieldOfColumn(col), *ItemOf(col), false))
        return;
    // A new record that waits for required values is posted later.
    if (editPostMode_ == epCell && !NewRecordWaits())
        ActiveDataSet()->Post();
}
