#pragma once
// Where Enter moves the cursor when AdvanceOnEnter is on: the next (or, for
// Shift+Enter, the previous) cell that can be edited, going along the row
// and then on to the next row (adLeftRight). A plain function over the data
// area and a predicate, so the table of cases is tested without a widget.

#include "GridTypes.h"

#include <functional>

// The data cells the search may land on (grid numbers, both ends included).
struct TAdvanceArea {
    int firstCol = 1;
    int lastCol = 1;
    int firstRow = 2;
    int lastRow = 2;
};

struct TAdvanceSettings {
    bool loop = true;         // AdvanceOnEnterLoop: past the end, start again at the other end
    bool appendAtEnd = false; // AdvanceInsert: past the last cell of the last row, append instead
    bool skipReadOnly = true; // AdvanceSkipReadOnlyCells: pass over cells that cannot be edited
};

enum class TAdvanceKind {
    Stay,   // nowhere to go: the cursor stays
    Cell,   // move to `cell`
    Append, // append a record and land on its first editable cell
};

struct TAdvanceTarget {
    TAdvanceKind kind = TAdvanceKind::Stay;
    TGridCoord cell;
    bool operator==(const TAdvanceTarget&) const = default;
};

// True when the cell can be edited (a check-box cell that may be toggled
// counts).
using TCellEditable = std::function<bool(TGridCoord cell)>;

// The cell after `from` (forward) or before it, in reading order over
// `area`:
// - forward: the next column to the right; after the last column, the first
//   column of the next row. Backward: one column to the left; before the
//   first column, the last column of the previous row.
// - with skipReadOnly, cells for which `editable` is false are passed over
//   and the search goes on from them;
// - forward past the last cell of the last row: Append with appendAtEnd;
//   otherwise, with loop, the search goes on from the first cell of the
//   first row; without loop the cursor stays. Backward before the first
//   cell of the first row: with loop, on from the last cell of the last
//   row; without it the cursor stays.
// Editability is a matter of the column in this grid, so the search gives
// up (Stay) once it has passed a whole row's worth of cells that cannot be
// edited: it never walks a million rows of a table with nothing editable.
// `editable` is called only for cells inside `area`.
TAdvanceTarget NextEditableCell(const TAdvanceArea& area, TGridCoord from, bool forward,
                                const TAdvanceSettings& settings, const TCellEditable& editable);

// The first column of `row` whose cell can be edited, or -1.
int FirstEditableCol(const TAdvanceArea& area, int row, const TCellEditable& editable);
