#pragma once
// TGridSelection: the current cell and the selection's anchor. The selected
// block is the rectangle they span; with nothing more selected it is the
// current cell alone. Fixed rows and columns are never part of it: callers
// pass only data cells.

#include "GridTypes.h"

struct TGridRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool Contains(int col, int row) const { return col >= left && col <= right && row >= top && row <= bottom; }
    bool operator==(const TGridRect&) const = default;
};

class TGridSelection
{
public:
    TGridCoord Current() const { return current_; }
    TGridCoord Anchor() const { return anchor_; }
    // Makes `cell` current. With `extend` the anchor stays, so the block
    // grows or shrinks to span anchor and cell; otherwise the anchor moves
    // along and the block is the cell alone.
    void MoveTo(TGridCoord cell, bool extend);
    TGridRect Rect() const;
    bool IsSelected(int col, int row) const { return Rect().Contains(col, row); }
    bool IsMultiCell() const { return !(anchor_ == current_); }
    // Column `from` was taken out and inserted at `to`: every column number
    // between them shifts by one, and the moved column's number becomes `to`.
    void ColumnMoved(int from, int to);

private:
    TGridCoord current_{1, 2};
    TGridCoord anchor_{1, 2};
};

// The new number of column `col` after column `from` moved to `to`.
int ColumnAfterMove(int col, int from, int to);
