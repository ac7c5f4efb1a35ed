// The footer row's cells, kept by column number: the footer row is always
// the grid's last row, so a cell's column is all that places it.

#include "FloatingFooter.h"

#include "GridSelection.h"

#include <algorithm>

// Keeps the footer row's cells in a map keyed by column, creating a cell on its first write, and
// tells the host grid when visibility, a calculation or a text changes so the grid can recount
// rows, compute or repaint.
void TFloatingFooter::SetVisible(bool visible)
{
    if (visible == visible_)
        return;
    visible_ = visible;
    // Cells are dropped both when the footer appears and when it goes.
    cells_.clear();
    host_.FooterVisibleChanged();
}

TColumnCalcType TFloatingFooter::ColumnCalc(int col) const
{
    if (col < 0 || col >= host_.FooterColCount())
        return acNONE;
    // A cell kept for a column beyond the grid's count still reads acNONE.
    const auto it = cells_.find(col);
    return it == cells_.end() ? acNONE : it->second.calc;
}

void TFloatingFooter::SetColumnCalc(int col, TColumnCalcType calc)
{
    if (col < 0)
        return;
    cells_[col].calc = calc;
    host_.FooterCalcAssigned(col);
}

QString TFloatingFooter::Text(int col) const
{
    const auto it = cells_.find(col);
    return it == cells_.end() ? QString() : it->second.text;
}

void TFloatingFooter::SetText(int col, const QString& text)
{
    if (col < 0)
        return;
    TCell& cell = cells_[col];
    // An unchanged text returns before the host is told, so no repaint is asked.
    if (cell.text == text)
        return;
    cell.text = text;
    host_.FooterTextChanged();
}

void TFloatingFooter::CarryToNewLastRow()
{
    const int colCount = host_.FooterColCount();
    // Drops every key from the column count up: with 3 columns, cells 3 and beyond go; a negative
    // count clears all.
    cells_.erase(cells_.lower_bound(std::max(colCount, 0)), cells_.end());
}

void TFloatingFooter::ColumnMoved(int from, int to)
{
    std::map<int, TCell> moved;
    // The cells are re-keyed into a fresh map, so a moved cell never overwrites one not yet
    // visited.
    for (auto& [col, cell] : cells_)
        moved[ColumnAfterMove(col, from, to)] = std::move(cell);
    cells_.swap(moved);
}
