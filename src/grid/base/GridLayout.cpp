// Grid geometry. Columns: the fixed columns from x = 0, then the scrolling
// columns from LeftCol on. Rows: the fixed rows from y = 0, then data rows
// from TopRow on, each rowHeight high, and the footer strip at the bottom of
// the viewport. A cell's rectangle includes its grid line (right and bottom
// pixel).

#include "GridLayout.h"

#include <algorithm>
#include <numeric>

TGridLayout::TGridLayout(TGridGeometry geometry) : g_(std::move(geometry))
{
    g_.dataRowCount = std::max(g_.dataRowCount, 0);
    // fixedCols is clamped first because leftCol is then raised to at least it; topRow is likewise
    // raised to the first data row, which is row FixedRows().
    g_.fixedCols = std::clamp(g_.fixedCols, 0, ColCount());
    g_.leftCol = std::max(g_.leftCol, g_.fixedCols);
    g_.topRow = std::max(g_.topRow, FirstDataRow());
}

int TGridLayout::FixedHeight() const
{
    return std::accumulate(g_.fixedRowHeights.begin(), g_.fixedRowHeights.end(), 0);
}

int TGridLayout::FixedWidth() const
{
    // The begin() + fixedCols end is valid only because the constructor capped fixedCols at
    // ColCount().
    return std::accumulate(g_.colWidths.begin(), g_.colWidths.begin() + g_.fixedCols, 0);
}

// ---------------------------------------------------------------- rows

int TGridLayout::FullyVisibleRows() const
{
    const int height = DataAreaBottom() - DataAreaTop();
    // At least 1 even when the area is shorter than a row or rowHeight is 0. Example: a 100-pixel
    // area with rowHeight 22 holds 4 whole rows.
    return std::max(1, g_.rowHeight > 0 ? height / g_.rowHeight : 1);
}

int TGridLayout::LastVisibleRow() const
{
    const int height = std::max(0, DataAreaBottom() - DataAreaTop());
    // Rounds up to count a partly shown row: 100 / 22 gives 5, so from topRow 3 the last row drawn
    // is 7, capped at LastDataRow(). With no data rows, LastDataRow() falls below topRow and the
    // paint loop draws none.
    const int rows = g_.rowHeight > 0 ? (height + g_.rowHeight - 1) / g_.rowHeight : 1;
    return std::min(LastDataRow(), g_.topRow + std::max(rows, 1) - 1);
}

int TGridLayout::MaxTopRow() const
{
    // Example: 1 fixed row and 50 data rows give LastDataRow() 50; with 4 whole rows in view the
    // largest TopRow is 47.
    return std::max(FirstDataRow(), LastDataRow() - FullyVisibleRows() + 1);
}

int TGridLayout::ClampTopRow(int topRow) const
{
    return std::clamp(topRow, FirstDataRow(), MaxTopRow());
}

int TGridLayout::TopRowToShow(int row) const
{
    if (row < FirstDataRow() || row > LastDataRow())
        return ClampTopRow(g_.topRow);
    if (row < g_.topRow)
        return ClampTopRow(row);
    // Example: topRow 1 and 4 whole rows make row 4 the last whole one, so row 7 gives a top row
    // of 4 and row 7 ends up at the bottom.
    const int lastFull = g_.topRow + FullyVisibleRows() - 1;
    if (row > lastFull)
        return ClampTopRow(row - FullyVisibleRows() + 1);
    return ClampTopRow(g_.topRow);
}

int TGridLayout::RowTop(int row) const
{
    if (row < 0)
        return -1;
    if (row < FixedRows())
        return std::accumulate(g_.fixedRowHeights.begin(), g_.fixedRowHeights.begin() + row, 0);
    // The footer sits at the viewport's bottom edge whatever the scroll position.
    if (row == FooterRow())
        return g_.viewportHeight - g_.rowHeight;
    // Rows above TopRow or below the last row drawn give -1, and CellRect() then returns an empty
    // rectangle.
    if (row < g_.topRow || row > LastVisibleRow())
        return -1;
    return FixedHeight() + (row - g_.topRow) * g_.rowHeight;
}

int TGridLayout::RowAt(int y) const
{
    if (y < 0 || y >= g_.viewportHeight)
        return -1;
    // Tested before the fixed rows, so in a very short viewport the footer wins where it overlaps
    // them.
    if (g_.footer && y >= DataAreaBottom())
        return FooterRow();
    int top = 0;
    for (int r = 0; r < FixedRows(); ++r) {
        top += g_.fixedRowHeights[r];
        if (y < top)
            return r;
    }
    if (g_.rowHeight <= 0)
        return -1;
    const int row = g_.topRow + (y - top) / g_.rowHeight;
    // Space below the last data row hits no row.
    return row <= LastDataRow() ? row : -1;
}

// ---------------------------------------------------------------- columns

int TGridLayout::FullyVisibleCols() const
{
    int x = FixedWidth();
    int count = 0;
    for (int c = g_.leftCol; c < ColCount(); ++c) {
        x += g_.colWidths[c];
        // Only columns whose right edge fits (x <= viewportWidth) are counted.
        if (x > g_.viewportWidth)
            break;
        ++count;
    }
    return std::max(1, count);
}

int TGridLayout::LastVisibleCol() const
{
    int x = FixedWidth();
    int c = g_.leftCol;
    for (; c < ColCount(); ++c) {
        x += g_.colWidths[c];
        // Stops at the first column that reaches the edge, so a partly shown column counts. If all
        // columns fit, c ends at ColCount() and the min gives the last column.
        if (x >= g_.viewportWidth)
            break;
    }
    return std::min(c, ColCount() - 1);
}

int TGridLayout::MaxLeftCol() const
{
    // The smallest LeftCol from which the last column is wholly in view.
    const int room = g_.viewportWidth - FixedWidth();
    int width = 0;
    int c = ColCount() - 1;
    for (; c >= g_.fixedCols; --c) {
        width += g_.colWidths[c];
        // Example: room 200 and widths 70, 90, 80 from the left: the sums 80, 170, 240 break at
        // the 70-wide column, so c + 1 is the 90-wide one.
        if (width > room)
            break;
    }
    return std::max(g_.fixedCols, std::min(c + 1, ColCount() - 1));
}

int TGridLayout::ClampLeftCol(int leftCol) const
{
    if (ColCount() <= g_.fixedCols)
        return g_.fixedCols;
    return std::clamp(leftCol, g_.fixedCols, MaxLeftCol());
}

int TGridLayout::LeftColToShow(int col) const
{
    if (col < g_.fixedCols || col >= ColCount())
        return ClampLeftCol(g_.leftCol);
    if (col < g_.leftCol)
        return col;
    // Move right until the column's right edge is in view.
    int left = g_.leftCol;
    for (;;) {
        int x = FixedWidth();
        for (int c = left; c <= col; ++c)
            x += g_.colWidths[c];
        // Stopping at left == col shows a column wider than the room from its left edge.
        if (x <= g_.viewportWidth || left == col)
            return left;
        ++left;
    }
}

int TGridLayout::ColumnLeft(int col) const
{
    if (col < 0 || col >= ColCount())
        return -1;
    // Fixed columns are placed from x = 0 and do not scroll.
    if (col < g_.fixedCols)
        return std::accumulate(g_.colWidths.begin(), g_.colWidths.begin() + col, 0);
    if (col < g_.leftCol)
        return -1;
    int x = FixedWidth();
    for (int c = g_.leftCol; c < col; ++c) {
        x += g_.colWidths[c];
        // A column that starts at or past the right edge is out of view.
        if (x >= g_.viewportWidth)
            return -1;
    }
    return x < g_.viewportWidth ? x : -1;
}

int TGridLayout::ColumnAt(int x) const
{
    if (x < 0 || x >= g_.viewportWidth)
        return -1;
    int right = 0;
    for (int c = 0; c < g_.fixedCols; ++c) {
        right += g_.colWidths[c];
        if (x < right)
            return c;
    }
    for (int c = std::max(g_.leftCol, g_.fixedCols); c < ColCount(); ++c) {
        right += g_.colWidths[c];
        if (x < right)
            return c;
    }
    return -1;
}

QRect TGridLayout::CellRect(int col, int row) const
{
    const int x = ColumnLeft(col);
    const int y = RowTop(row);
    if (x < 0 || y < 0)
        return {};
    // Fixed rows each keep their own height; data rows and the footer use rowHeight.
    const int height = row < FixedRows() ? g_.fixedRowHeights[row] : g_.rowHeight;
    return QRect(x, y, g_.colWidths[col], height);
}
