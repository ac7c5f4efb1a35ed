// The Enter search. Cells are taken in reading order: along the row, then
// on to the next row; backwards the other way. Each step either lands (the
// cell can be edited, or skipping is off), or passes the cell over and goes
// on. Leaving the area at the end appends (forward, when appending is on),
// wraps to the other end (when looping is on) or stops. A count of the
// cells passed over in a row bounds the search: a whole row's worth of
// cells that cannot be edited means that no cell can be, since editability
// follows the column.

#include "CellAdvance.h"

namespace {

// One step in reading order; false when it leaves the area.
bool Step(const TAdvanceArea& area, TGridCoord& cell, bool forward)
{
    if (forward) {
        if (cell.col < area.lastCol) {
            ++cell.col;
            return true;
        }
        if (cell.row >= area.lastRow)
            return false;
        cell = {area.firstCol, cell.row + 1};
        return true;
    }
    if (cell.col > area.firstCol) {
        --cell.col;
        return true;
    }
    if (cell.row <= area.firstRow)
        return false;
    cell = {area.lastCol, cell.row - 1};
    return true;
}

} // namespace

TAdvanceTarget NextEditableCell(const TAdvanceArea& area, TGridCoord from, bool forward,
                                const TAdvanceSettings& settings, const TCellEditable& editable)
{
    if (area.lastCol < area.firstCol || area.lastRow < area.firstRow)
        return {};
    const int rowWidth = area.lastCol - area.firstCol + 1;
    TGridCoord cell = from;
    int passedOver = 0;
    bool wrapped = false;
    while (passedOver < rowWidth) {
        if (!Step(area, cell, forward)) {
            if (forward && settings.appendAtEnd)
                return {TAdvanceKind::Append, {}};
            // One wrap is enough: after it every cell is reached again.
            if (!settings.loop || wrapped)
                return {};
            wrapped = true;
            cell = forward ? TGridCoord{area.firstCol, area.firstRow} : TGridCoord{area.lastCol, area.lastRow};
        }
        if (!settings.skipReadOnly || editable(cell))
            return {TAdvanceKind::Cell, cell};
        ++passedOver;
    }
    return {};
}

int FirstEditableCol(const TAdvanceArea& area, int row, const TCellEditable& editable)
{
    for (int col = area.firstCol; col <= area.lastCol; ++col) {
        if (editable({col, row}))
            return col;
    }
    return -1;
}
