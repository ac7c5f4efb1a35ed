/*
 * Keeps the current cell and anchor, derives the selected rectangle from them, and renumbers both
 * when a column moves.
 */
#include "GridSelection.h"

#include <algorithm>

void TGridSelection::MoveTo(TGridCoord cell, bool extend)
{
    current_ = cell;
    if (!extend)
        anchor_ = cell;
}

TGridRect TGridSelection::Rect() const
{
    return {std::min(anchor_.col, current_.col), std::min(anchor_.row, current_.row),
            std::max(anchor_.col, current_.col), std::max(anchor_.row, current_.row)};
}

int ColumnAfterMove(int col, int from, int to)
{
    if (col == from)
        return to;
    // Example with from 2 and to 5: columns 3 to 5 each slide left one place, so column 4 becomes
    // 3.
    if (from < to && col > from && col <= to)
        return col - 1;
    if (to < from && col >= to && col < from)
        return col + 1;
    return col;
}

void TGridSelection::ColumnMoved(int from, int to)
{
    current_.col = ColumnAfterMove(current_.col, from, to);
    anchor_.col = ColumnAfterMove(anchor_.col, from, to);
}
