// TDataGrid: computing the footer. A pass takes the footer's cells in
// column order; for each one with a calculation that gives a result it
// feeds the numbers of that column's data cells, first row to last, into a
// TColumnCalculation (FooterCalc.h) and writes the result through the
// grid's FloatFormat. The data cells are read where they stand: no current
// cell, record or scroll position changes, so there is nothing to restore.
// An error (the acMIN of an unreadable first row) ends the pass: columns
// already done keep their new texts, the failed one and those after it
// their old ones, and the strip is repainted all the same.

#include "DataGrid.h"

#include <algorithm>
#include <utility>

namespace {

// Repaints the footer strip when the pass ends, also on an error.
class TRepaintFooter
{
public:
    explicit TRepaintFooter(std::function<void()> repaint) : repaint_(std::move(repaint)) {}
    ~TRepaintFooter() { repaint_(); }

private:
    std::function<void()> repaint_;
};

} // namespace

TDataGrid::TFooterHold::TFooterHold(TDataGrid& grid)
    : grid_(grid), outer_(std::exchange(grid.footerChangedWhileHeld_, false))
{
    ++grid_.footerHolds_;
}

TDataGrid::TFooterHold::~TFooterHold()
{
    --grid_.footerHolds_;
    grid_.footerChangedWhileHeld_ = outer_ || grid_.footerChangedWhileHeld_;
}

void TDataGrid::RecalculateFooter() { ComputeFooterColumns(0, ColCount() - 1); }

void TDataGrid::RecalculateFooterColumn(int col)
{
    if (col >= 0 && col < ColCount())
        ComputeFooterColumns(col, col);
}

void TDataGrid::ComputeFooterColumns(int first, int last)
{
    if (!footer_.Visible() || !footer_.EnableCalculation())
        return;
    TRepaintFooter repaint([this] { FooterTextChanged(); });
    if (FooterWaitsForRows()) {
        // A result over part of the rows would be wrong: the cells stay
        // empty until the rest is read.
        for (int col = std::max(first, 0); col <= last && col < ColCount(); ++col) {
            if (IsComputedCalc(footer_.ColumnCalc(col)))
                footer_.SetText(col, QString());
        }
        return;
    }
    for (int col = std::max(first, 0); col <= last && col < ColCount(); ++col) {
        const TColumnCalcType calc = footer_.ColumnCalc(col);
        if (!IsComputedCalc(calc))
            continue;
        TColumnCalculation calculation(calc);
        AddFooterColumn(col, calculation);
        if (const std::optional<double> result = calculation.Result())
            footer_.SetText(col, FormatFooterFloat(floatFormat_, *result));
    }
}

void TDataGrid::AddFooterColumn(int col, TColumnCalculation& calc) const
{
    const TGridLayout layout = Layout();
    const TNumberSeparators separators = TNumberSeparators::Of();
    for (int row = layout.FirstDataRow(); row <= layout.LastDataRow(); ++row)
        calc.Add(ReadFooterNumber(CellContent(col, row).text, separators));
}

void TDataGrid::FooterShownChanged()
{
    SetRowCountQuietly(footer_.Visible() ? rowCount_ + 1 : rowCount_ - 1);
}

void TDataGrid::FooterVisibleChanged()
{
    FooterShownChanged();
    ClampCurrentCell();
    UpdateScrollBars();
    // The strip covers the lowest rows: the current one stays in view.
    ScrollToCurrent();
    InvalidateGrid();
}

void TDataGrid::CarryFooterRow() { footer_.CarryToNewLastRow(); }

void TDataGrid::SetFooterNotice(const QString& notice)
{
    if (notice == footerNotice_)
        return;
    footerNotice_ = notice;
    const TGridLayout layout = Layout();
    if (layout.FooterRow() >= 0)
        viewport()->repaint(QRect(0, layout.DataAreaBottom(), viewport()->width(), layout.FooterHeight()));
}

void TDataGrid::FooterTextChanged()
{
    const TGridLayout layout = Layout();
    if (layout.FooterRow() >= 0)
        viewport()->update(QRect(0, layout.DataAreaBottom(), viewport()->width(), layout.FooterHeight()));
}
