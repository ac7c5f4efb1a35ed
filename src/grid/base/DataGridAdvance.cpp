// TDataGrid: Enter moving on to the next editable cell (AdvanceOnEnter),
// and the string grid's answers to the hooks that the Enter, Insert and
// Delete keys use.
//
// Enter ends an open edit first, with its value kept (written, and posted
// by the data-bound grid). If that write moved the cursor (a new record
// that nothing reached was dropped), the key stops there. Otherwise the
// search (CellAdvance.h) finds the next or previous editable cell: the
// cursor moves there (moving the record with it) and, with AdvanceAutoEdit,
// its editor opens; a check-box cell gets none. Past the last cell of the
// last record with AdvanceInsert, a record is appended and the cursor lands
// on its first editable cell. Only adLeftRight is followed: it is the
// default, and AdvanceInsert sets it.

#include "DataGrid.h"

#include "CellAdvance.h"

#include <algorithm>
#include <vector>

void TDataGrid::AdvanceByEnter(bool forward)
{
    const TGridCoord before = selection_.Current();
    const bool editorWasOpen = session_.IsOpen();
    EndEdit(true);
    if (!(selection_.Current() == before))
        return;
    // Enter on a check-box cell (no editor) moves on only from a box that
    // could be toggled: on a cell that cannot be edited Enter does nothing.
    if (!editorWasOpen && !CanEditCell(before.col, before.row))
        return;
    // The search looks at most one row past the current one before it
    // appends: those rows must be read.
    ReadRowsThrough(before.row + 2);

    const TGridLayout layout = Layout();
    const TAdvanceArea area{FirstDataCol(), ColCount() - 1, layout.FirstDataRow(), layout.LastDataRow()};
    // Each column is asked once per key (the answer follows the column).
    std::vector<signed char> known(ColCount(), -1);
    const TCellEditable editable = [&](TGridCoord cell) {
        signed char& answer = known[cell.col];
        if (answer < 0)
            answer = CanEditCell(cell.col, cell.row) ? 1 : 0;
        return answer == 1;
    };
    TAdvanceSettings settings;
    settings.loop = navigation_.AdvanceOnEnterLoop;
    settings.appendAtEnd = navigation_.AdvanceInsert();
    settings.skipReadOnly = navigation_.AdvanceSkipReadOnlyCells;
    const TAdvanceTarget target = NextEditableCell(area, before, forward, settings, editable);

    switch (target.kind) {
    case TAdvanceKind::Stay:
        return;
    case TAdvanceKind::Cell:
        MoveCurrentCell(target.cell, false);
        break;
    case TAdvanceKind::Append: {
        if (!AppendRow())
            return;
        // The new row's cells: ask afresh.
        std::fill(known.begin(), known.end(), -1);
        const int col = FirstEditableCol(area, Row(), editable);
        if (col < 0)
            return;
        SetCurrentCell({col, Row()}, false);
        break;
    }
    }
    if (navigation_.AdvanceAutoEdit && !IsCheckBoxCell(Col(), Row()))
        ShowEditor();
}

// ---------------------------------------------------------------- base behaviour (string grid)

bool TDataGrid::CanEditCell(int col, int row)
{
    if (IsCheckBoxCell(col, row))
        return options_.Contains(goEditing);
    return EditorKindFor(col, row) != edNone;
}

bool TDataGrid::AppendRow() { return false; }

void TDataGrid::InsertRowKey() {}

void TDataGrid::DeleteRowKey() {}

bool TDataGrid::EnterCancelsInsert() { return false; }
