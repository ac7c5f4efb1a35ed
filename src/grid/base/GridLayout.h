#pragma once
// TGridLayout: where the grid's cells stand on screen, for painting and for
// hit-testing. Fixed rows stand at the top and fixed columns at the left;
// the scrolling rows and columns follow from TopRow and LeftCol; the footer
// row, when shown, is a strip pinned to the bottom edge that covers the
// lowest part of the data area. Every data row has the same height, so the
// layout costs the same for any number of rows.

#include "GridTypes.h"

#include <QPoint>
#include <QRect>

#include <vector>

struct TGridGeometry {
    std::vector<int> colWidths;        // one per column: ColCount entries
    std::vector<int> fixedRowHeights;  // rows 0 .. FixedRows-1
    int fixedCols = 1;
    int rowHeight = 22;                // every data row and the footer
    int dataRowCount = 1;              // rows between the fixed rows and the footer
    bool footer = false;
    int viewportWidth = 0;
    int viewportHeight = 0;
    int topRow = 0;                    // first data row in view (grid row number)
    int leftCol = 0;                   // first scrolling column in view
};

class TGridLayout
{
public:
    explicit TGridLayout(TGridGeometry geometry);

    const TGridGeometry& Geometry() const { return g_; }
    int ColCount() const { return int(g_.colWidths.size()); }
    int FixedRows() const { return int(g_.fixedRowHeights.size()); }
    int FirstDataRow() const { return FixedRows(); }
    int LastDataRow() const { return FixedRows() + g_.dataRowCount - 1; }
    // -1 without a footer.
    int FooterRow() const { return g_.footer ? LastDataRow() + 1 : -1; }
    int TopRow() const { return g_.topRow; }
    int LeftCol() const { return g_.leftCol; }

    int FixedHeight() const;
    int FixedWidth() const;
    int FooterHeight() const { return g_.footer ? g_.rowHeight : 0; }
    // The band between the fixed rows and the footer strip.
    int DataAreaTop() const { return FixedHeight(); }
    int DataAreaBottom() const { return g_.viewportHeight - FooterHeight(); }

    // Data rows that fit wholly in the data area (at least 1).
    int FullyVisibleRows() const;
    // The last data row drawn, partly visible or not.
    int LastVisibleRow() const;
    // The largest TopRow that still fills the data area.
    int MaxTopRow() const;
    int ClampTopRow(int topRow) const;
    // The TopRow that brings `row` wholly into view with the least scrolling.
    int TopRowToShow(int row) const;

    int FullyVisibleCols() const;
    int LastVisibleCol() const;
    int MaxLeftCol() const;
    int ClampLeftCol(int leftCol) const;
    int LeftColToShow(int col) const;

    // The cell's rectangle on screen; an empty rectangle when it is
    // scrolled out of view.
    QRect CellRect(int col, int row) const;
    // The column and row under `point`; -1 for a coordinate outside the
    // cells.
    int ColumnAt(int x) const;
    int RowAt(int y) const;
    TGridCoord CellAt(QPoint point) const { return {ColumnAt(point.x()), RowAt(point.y())}; }

private:
    int ColumnLeft(int col) const;  // -1 when scrolled out of view
    int RowTop(int row) const;      // -1 when scrolled out of view
    TGridGeometry g_;
};
