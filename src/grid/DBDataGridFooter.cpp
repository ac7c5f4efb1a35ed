// TDBDataGrid: the footer over the table's records.
//
// A column's numbers come from its data cells, one per data row, which
// stand for all records in the table's order (the blank row of an empty
// table reads as an empty text); TFooterCellReader turns each stored value
// into the number its display text reads as.
//
// When the footer computes (every column unless said otherwise):
//   - a calculation is assigned (that column: TDataGrid);
//   - the row count changes: records added, deleted, an insert begun or
//     dropped, the records counted again (the row moves first);
//   - an accepted cell edit ends: the edited column, or every column when
//     the cell's text changed;
//   - a paste ends (the paste calls RecalculateFooter);
//   - the stored records change in any other way: a post from the
//     navigator or of a check box, a refresh that brings in other programs'
//     values, a re-read after a conflict (TDataSet::ChangeCount).
// While the table is in edit or insert state the footer's
// EnableCalculation is held False (its value is kept and restored when the
// table leaves that state), so the footer keeps the results it showed.
// Moves, scrolling, painting and column moves compute nothing.

#include "DBDataGrid.h"

#include "Application.h"
#include "FooterValue.h"

#include <utility>

TDBDataGrid::TFooterHold::TFooterHold(TDBDataGrid& grid)
    : grid_(grid), outer_(std::exchange(grid.footerChangedWhileHeld_, false))
{
    ++grid_.footerHolds_;
}

TDBDataGrid::TFooterHold::~TFooterHold()
{
    --grid_.footerHolds_;
    grid_.footerChangedWhileHeld_ = outer_ || grid_.footerChangedWhileHeld_;
}

bool TDBDataGrid::TFooterHold::TableChanged() const { return grid_.footerChangedWhileHeld_; }

void TDBDataGrid::AddFooterColumn(int col, TColumnCalculation& calc) const
{
    const TDBGridColumnItem* item = ItemOf(col);
    if (!ActiveDataSet() || !item) {
        TDataGrid::AddFooterColumn(col, calc);
        return;
    }
    const TFooterCellReader reader(*item, FieldOfColumn(col), showBooleanFields_, showMemoFields_);
    const int first = rows_.FirstDataRow();
    const int last = rows_.LastDataRow();
    for (int row = first; row <= last; ++row)
        calc.Add(reader.Read(rows_.RecordOfRow(row)));
}

void TDBDataGrid::FooterShownChanged()
{
    RecountRows();
    SyncCurrentRow();
}

void TDBDataGrid::SyncFooterSuspension()
{
    TFloatingFooter& footer = FloatingFooter();
    const bool editing = ActiveDataSet() && Link().Editing();
    if (editing && !footerSuspended_) {
        footerSuspended_ = true;
        footerEnableBeforeEdit_ = footer.EnableCalculation();
        footer.SetEnableCalculation(false);
    } else if (!editing && footerSuspended_) {
        footerSuspended_ = false;
        footer.SetEnableCalculation(footerEnableBeforeEdit_);
    }
}

void TDBDataGrid::FooterAfterTableChange(bool rowsChanged)
{
    const TDataSet* dataSet = ActiveDataSet();
    const std::uint64_t change = dataSet ? dataSet->ChangeCount() : 0;
    const bool recordsChanged = change != footerSeenChange_;
    footerSeenChange_ = change;
    if (!rowsChanged && !recordsChanged)
        return;
    if (footerHolds_ > 0) {
        footerChangedWhileHeld_ = true;
        return;
    }
    Guarded([this] { RecalculateFooter(); });
}

void TDBDataGrid::FooterAfterCellEdit(int col, bool posted, bool textChanged, bool tableChanged)
{
    if (footerHolds_ > 0) {
        footerChangedWhileHeld_ = footerChangedWhileHeld_ || tableChanged;
        return;
    }
    if (posted && !textChanged)
        Guarded([&] { RecalculateFooterColumn(col); });
    else if (posted || tableChanged)
        Guarded([this] { RecalculateFooter(); });
}
