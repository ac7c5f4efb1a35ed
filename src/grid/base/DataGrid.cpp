// TDataGrid: dimensions, settings, cells, the current cell and scrolling,
// and column moves. The in-place editor's life is in DataGridEdit.cpp,
// painting in DataGridPaint.cpp, keys and the mouse in DataGridInput.cpp.

#include "DataGrid.h"

#include "Application.h"
#include "Controls.h"

#include <QApplication>
#include <QScrollBar>

#include <algorithm>

namespace {

// Packs the column into the high 32 bits and the row into the low 32 bits of one hash key, so each
// (col, row) pair has its own key; e.g. (3, 7) gives 0x0000000300000007.
quint64 CellKey(int col, int row) { return (quint64(quint32(col)) << 32) | quint32(row); }

} // namespace

TDataGrid::TDataGrid(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Starts with five columns, one fixed row at the data row height, and the current cell at
    // column 1, row 1, the first cell past the fixed column and row.
    colWidths_.assign(5, defaultColWidth_);
    fixedRowHeights_.assign(1, rowHeight_);
    selection_.MoveTo({1, 1}, false);
    topRow_ = 1;
    font_ = DefaultGridFont();
    fixedFont_ = DefaultGridFont();
    activeCellFont_ = DefaultGridFont();
    activeCellFont_.bold = true;
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    viewport()->setMouseTracking(false);
    // Turning AdvanceInsert on forces the Enter direction to left-to-right; turning it off leaves
    // the direction as it is.
    navigation_.OnAdvanceInsertChanged = [this] {
        if (navigation_.AdvanceInsert())
            navigation_.AdvanceDirection = adLeftRight;
    };
    // The connection is kept so the destructor can cut it before the members OnFocusChanged uses
    // are torn down.
    focusConnection_ = connect(qApp, &QApplication::focusChanged, this,
                               [this](QWidget* old, QWidget* now) { Guarded([&] { OnFocusChanged(old, now); }); });
    UpdateScrollBars();
}

TDataGrid::~TDataGrid()
{
    // Nothing is written here: the window ends an edit before it closes
    // (EndEditing, or hiding), and the table may already be gone. Focus
    // changes while the widget dies must not reach it either.
    disconnect(focusConnection_);
    // The session is closed and editor_ cleared before the editors it may point at are freed.
    session_.Close();
    editor_ = nullptr;
    ownedEditor_.reset();
    editCombo_.reset();
    spinEdit_.reset();
}

void TDataGrid::SetBounds(int left, int top, int width, int height) { ::SetBounds(this, left, top, width, height); }

int TDataGrid::TabOrder() const { return ::TabOrder(this); }

void TDataGrid::SetTabOrder(int order) { ::SetTabOrder(this, order); }

// ---------------------------------------------------------------- dimensions

void TDataGrid::SetColCount(int count)
{
    // The grid keeps at least one column, and an unchanged count returns before anything is
    // clamped or repainted.
    count = std::max(count, 1);
    if (count == ColCount())
        return;
    colWidths_.resize(count, defaultColWidth_);
    // Shrinking below the fixed column count makes every remaining column fixed.
    fixedCols_ = std::min(fixedCols_, count);
    ClampCurrentCell();
    UpdateScrollBars();
    InvalidateGrid();
}

void TDataGrid::SetRowCount(int count)
{
    const int before = rowCount_;
    // At least one non-fixed row remains; e.g. with one fixed row, SetRowCount(0) gives two rows.
    SetRowCountQuietly(std::max(count, FixedRows() + 1));
    ClampCurrentCell();
    UpdateScrollBars();
    InvalidateGrid();
    // The footer sits on the last row, so only a real change of the count carries it and computes
    // it again.
    if (rowCount_ != before && footer_.Visible()) {
        CarryFooterRow();
        RecalculateFooter();
    }
}

void TDataGrid::SetFixedRows(int count)
{
    count = std::max(count, 0);
    fixedRowHeights_.resize(count, rowHeight_);
    // Raises the row count when the new fixed rows would leave no data row.
    SetRowCountQuietly(std::max(rowCount_, count + 1));
    ClampCurrentCell();
    UpdateScrollBars();
    InvalidateGrid();
}

void TDataGrid::SetFixedCols(int count)
{
    fixedCols_ = std::clamp(count, 0, ColCount());
    ClampCurrentCell();
    UpdateScrollBars();
    InvalidateGrid();
}

void TDataGrid::SetColWidths(int col, int width)
{
    if (col < 0 || col >= ColCount())
        return;
    colWidths_[col] = std::max(width, 0);
    UpdateScrollBars();
    PlaceEditor();
    InvalidateGrid();
}

int TDataGrid::RowHeights(int row) const
{
    // Negative rows and every non-fixed row answer the one shared data row height.
    return row >= 0 && row < FixedRows() ? fixedRowHeights_[row] : rowHeight_;
}

void TDataGrid::SetRowHeights(int row, int height)
{
    if (row < 0)
        return;
    if (row < FixedRows())
        fixedRowHeights_[row] = std::max(height, 0);
    else
        rowHeight_ = std::max(height, 1);
    UpdateScrollBars();
    PlaceEditor();
    InvalidateGrid();
}

void TDataGrid::SetDefaultRowHeight(int height)
{
    rowHeight_ = std::max(height, 1);
    UpdateScrollBars();
    InvalidateGrid();
}

void TDataGrid::SetFixedRowHeight(int height)
{
    std::fill(fixedRowHeights_.begin(), fixedRowHeights_.end(), std::max(height, 0));
    UpdateScrollBars();
    InvalidateGrid();
}

int TDataGrid::FooterRow() const { return footer_.Visible() ? rowCount_ - 1 : -1; }

// ---------------------------------------------------------------- settings

void TDataGrid::SetOptions(TGridOptions options)
{
    if (options == options_)
        return;
    // Editing switched off with an editor still open (a click on a check box
    // of the window has closed it already): the edit ends with its value
    // kept, and none opens again.
    if (options_.Contains(goEditing) && !options.Contains(goEditing))
        EndEdit(true);
    options_ = options;
    InvalidateGrid();
}

void TDataGrid::SetFont(const TFont& font)
{
    font_ = font;
    setFont(MakeFont(font));
    InvalidateGrid();
}

void TDataGrid::SetFixedFont(const TFont& font)
{
    fixedFont_ = font;
    InvalidateGrid();
}

void TDataGrid::SetColor(TColor color)
{
    color_ = color;
    InvalidateGrid();
}

void TDataGrid::SetFixedColor(TColor color)
{
    fixedColor_ = color;
    InvalidateGrid();
}

void TDataGrid::SetSelectionColor(TColor color)
{
    selectionColor_ = color;
    InvalidateGrid();
}

void TDataGrid::SetSelectionTextColor(TColor color)
{
    selectionTextColor_ = color;
    InvalidateGrid();
}

void TDataGrid::SetActiveCellShow(bool show)
{
    activeCellShow_ = show;
    InvalidateGrid();
}

void TDataGrid::SetActiveCellFont(const TFont& font)
{
    activeCellFont_ = font;
    InvalidateGrid();
}

void TDataGrid::SetVAlignment(TVAlignment alignment)
{
    vAlignment_ = alignment;
    InvalidateGrid();
}

// ---------------------------------------------------------------- cells

QString TDataGrid::Cells(int col, int row) const
{
    // Only a non-negative row can match, since FooterRow answers -1 while the footer is hidden.
    if (row >= 0 && row == FooterRow())
        return footer_.Text(col);
    return cells_.value(CellKey(col, row));
}

void TDataGrid::ClearCells()
{
    cells_.clear();
    InvalidateGrid();
}

void TDataGrid::SetCells(int col, int row, const QString& text)
{
    if (row >= 0 && row == FooterRow()) {
        footer_.SetText(col, text);
        return;
    }
    // Empty texts are removed rather than stored, so cells_ holds only non-empty texts and Cells
    // answers empty for both cases.
    if (text.isEmpty())
        cells_.remove(CellKey(col, row));
    else
        cells_.insert(CellKey(col, row), text);
    InvalidateCell(col, row);
}

// ---------------------------------------------------------------- current cell and scrolling

TGridLayout TDataGrid::Layout() const
{
    TGridGeometry g;
    g.colWidths = colWidths_;
    g.fixedRowHeights = fixedRowHeights_;
    g.fixedCols = fixedCols_;
    g.rowHeight = rowHeight_;
    g.footer = footer_.Visible();
    // Fixed rows and the footer row are not data rows; e.g. 10 rows, 1 fixed row and a footer give
    // 8, never below 0.
    g.dataRowCount = std::max(0, rowCount_ - FixedRows() - (g.footer ? 1 : 0));
    g.viewportWidth = viewport()->width();
    g.viewportHeight = viewport()->height();
    g.topRow = topRow_;
    g.leftCol = leftCol_;
    return TGridLayout(std::move(g));
}

void TDataGrid::FocusCell(int col, int row, bool extend)
{
    if (session_.IsOpen())
        EndEdit(true);
    MoveCurrentCell({col, row}, extend);
}

void TDataGrid::SetCurrentCell(TGridCoord cell, bool extend)
{
    const TGridRect before = selection_.Rect();
    const TGridCoord old = selection_.Current();
    // The block extends only with goRangeSelect on; otherwise the selection collapses onto the new
    // cell.
    selection_.MoveTo(cell, extend && options_.Contains(goRangeSelect));
    // Scrolls and repaints only when the current cell or the selected block actually changed.
    if (!(old == cell) || !(before == selection_.Rect())) {
        ScrollToCurrent();
        InvalidateGrid();
    }
}

void TDataGrid::ClampCurrentCell()
{
    const TGridLayout layout = Layout();
    TGridCoord cell = selection_.Current();
    // When every column is fixed, FirstDataCol is the last column, so the low bound never passes
    // the high one.
    cell.col = std::clamp(cell.col, FirstDataCol(), std::max(ColCount() - 1, 0));
    // The high bound is at least the first data row, so with no data rows std::clamp still gets a
    // valid range.
    cell.row = std::clamp(cell.row, layout.FirstDataRow(), std::max(layout.LastDataRow(), layout.FirstDataRow()));
    if (!(cell == selection_.Current()))
        selection_.MoveTo(cell, false);
    // A smaller grid may leave the scroll position past its end, so it is clamped as well.
    topRow_ = layout.ClampTopRow(topRow_);
    leftCol_ = layout.ClampLeftCol(leftCol_);
}

void TDataGrid::ScrollToCurrent()
{
    const TGridLayout layout = Layout();
    const int top = layout.TopRowToShow(Row());
    const int left = layout.LeftColToShow(Col());
    if (top != topRow_ || left != leftCol_) {
        topRow_ = top;
        leftCol_ = left;
        InvalidateGrid();
    }
    UpdateScrollBars();
    PlaceEditor();
}

void TDataGrid::SetTopRow(int row)
{
    topRow_ = Layout().ClampTopRow(row);
    UpdateScrollBars();
    PlaceEditor();
    InvalidateGrid();
}

void TDataGrid::SetLeftCol(int col)
{
    leftCol_ = Layout().ClampLeftCol(col);
    UpdateScrollBars();
    PlaceEditor();
    InvalidateGrid();
}

void TDataGrid::UpdateScrollBars()
{
    // Signals stay on: the scroll area shows and hides the bars on their
    // range changes. Our own value changes are not scrolls.
    if (updatingScrollBars_)
        return;
    updatingScrollBars_ = true;
    // Showing or hiding a bar resizes the viewport: then once more.
    for (int pass = 0; pass < 3; ++pass) {
        const QSize viewportSize = viewport()->size();
        const TGridLayout layout = Layout();
        topRow_ = layout.ClampTopRow(topRow_);
        leftCol_ = layout.ClampLeftCol(leftCol_);
        QScrollBar* v = verticalScrollBar();
        // Bar values count from the first scrollable row or column; e.g. with one fixed row and
        // topRow_ 5, the value is 4.
        v->setRange(0, layout.MaxTopRow() - layout.FirstDataRow());
        v->setPageStep(layout.FullyVisibleRows());
        v->setValue(topRow_ - layout.FirstDataRow());
        QScrollBar* h = horizontalScrollBar();
        h->setRange(0, std::max(0, layout.MaxLeftCol() - fixedCols_));
        h->setPageStep(layout.FullyVisibleCols());
        h->setValue(leftCol_ - fixedCols_);
        if (viewport()->size() == viewportSize)
            break;
    }
    updatingScrollBars_ = false;
}

void TDataGrid::scrollContentsBy(int, int dy)
{
    if (updatingScrollBars_)
        return;
    Guarded([&] {
        const TGridLayout layout = Layout();
        QScrollBar* v = verticalScrollBar();
        // Turns the bar values back into a top row and left column, the inverse of
        // UpdateScrollBars' mapping.
        topRow_ = layout.ClampTopRow(layout.FirstDataRow() + v->value());
        leftCol_ = layout.ClampLeftCol(fixedCols_ + horizontalScrollBar()->value());
        // The maximum() > 0 test keeps a grid whose rows all fit from reading on each scroll;
        // horizontal-only scrolls never read.
        if (dy != 0 && v->value() == v->maximum() && v->maximum() > 0) {
            // At the end of the rows read so far: the thumb dragged there
            // goes to the real end; a step or a page reads a page more.
            const bool dragged = v->isSliderDown();
            // A step or a page asks for rows through one screenful past the last data row read so
            // far.
            ReadRowsThrough(dragged ? kAllRows : layout.LastDataRow() + layout.FullyVisibleRows());
            if (dragged) {
                // After every row is read, the view jumps to the last possible top row and the
                // bars take the new range.
                topRow_ = Layout().MaxTopRow();
                UpdateScrollBars();
            }
        }
        PlaceEditor();
        InvalidateGrid();
    });
}

void TDataGrid::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Guarded([&] {
        UpdateScrollBars();
        // A resize can push the current cell out of view, so the view scrolls back to it after the
        // bars are updated.
        ScrollToCurrent();
    });
}

void TDataGrid::InvalidateCell(int col, int row)
{
    const QRect rect = CellRect(col, row);
    if (!rect.isEmpty())
        viewport()->update(rect);
}

void TDataGrid::InvalidateRow(int row)
{
    // One layout serves every column of the row instead of one per cell.
    const TGridLayout layout = Layout();
    for (int c = 0; c < ColCount(); ++c) {
        const QRect rect = layout.CellRect(c, row);
        if (!rect.isEmpty())
            viewport()->update(rect);
    }
}

// ---------------------------------------------------------------- column moves

void TDataGrid::MoveColumn(int from, int to)
{
    // Moves that touch a fixed column, use an out-of-range column or move nothing are ignored.
    if (from == to || from < fixedCols_ || to < fixedCols_ || from >= ColCount() || to >= ColCount())
        return;
    // Cells and widths move first because the ColumnMoved hook expects them moved; the selection
    // and edit session follow, then the view scrolls to the current cell.
    MoveCells(from, to);
    footer_.ColumnMoved(from, to);
    ColumnMoved(from, to);
    selection_.ColumnMoved(from, to);
    session_.ColumnMoved(from, to);
    ScrollToCurrent();
    InvalidateGrid();
}

void TDataGrid::MoveCells(int from, int to)
{
    const int width = colWidths_[from];
    colWidths_.erase(colWidths_.begin() + from);
    colWidths_.insert(colWidths_.begin() + to, width);
    // A new hash is built because rewriting keys in place could overwrite entries not yet read.
    QHash<quint64, QString> moved;
    for (auto it = cells_.cbegin(); it != cells_.cend(); ++it) {
        // Splits the CellKey back into its column (high 32 bits) and row (low 32 bits).
        const int col = int(it.key() >> 32);
        const int row = int(quint32(it.key()));
        moved.insert(CellKey(ColumnAfterMove(col, from, to), row), it.value());
    }
    cells_.swap(moved);
}
