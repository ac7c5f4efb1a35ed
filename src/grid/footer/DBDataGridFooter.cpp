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
//   - a paste ends, also one that an error stopped after it had written
//     something (PasteEnded; the paste holds the footer while it writes);
//   - the stored records change in any other way: a post from the
//     navigator or of a check box, a refresh that brings in other programs'
//     values, a re-read after a conflict (TDataSet::ChangeCount);
//   - an edit that changed shown values is cancelled.
// The figures are always those of the stored records
// (TDataSet::StoredRecords): a record held in edit mode, as after a paste
// that a refused value stopped, counts with its stored values, and a new
// record counts once it is posted.
// While the table is in edit or insert state the footer's
// EnableCalculation is held False (its value is kept and restored when the
// table leaves that state), so the footer keeps the results it showed.
// Moves, scrolling, painting and column moves compute nothing. While the
// table's records are still being read the computed cells stay empty; the
// end of the load computes every column once (DBDataGridLoad.cpp).

#include "DBDataGrid.h"

#include "Application.h"
#include "FooterValue.h"

#include <exception>


void TDBDataGrid::AddFooterColumn(int col, TColumnCalculation& calc) const
{
    const TDBGridColumnItem* item = ItemOf(col);
    if (!ActiveDataSet() || !item) {
        TDataGrid::AddFooterColumn(col, calc);
        return;
    }
    if (TakeLoadFooterColumn(col, calc))
        return;
    const TFooterCellReader reader = FooterReader(*item, FieldOfColumn(col));
    const TRowStore& store = ActiveDataSet()->StoredRecords();
    const int first = rows_.FirstDataRow();
    const int last = rows_.LastDataRow();
    if (reader.Constant()) {
        // Every cell reads the same: one number per data row.
        for (int row = first; row <= last; ++row)
            calc.Add(reader.Read(rows_.RecordOfRow(row)));
        return;
    }
    if (store.RowCount() > 0) {
        // The figures of the stored records, read in place: a record being
        // edited counts with its stored values, a new one not yet posted not
        // at all, whatever the cells show meanwhile.
        reader.AddStored(store, 0, store.RowCount(), calc);
        return;
    }
    // No stored record: the blank row (or a new record not yet posted)
    // counts as an empty text.
    for (int row = first; row <= last; ++row)
        calc.Add(TFooterNumber::EmptyText());
}

TFooterCellReader TDBDataGrid::FooterReader(const TDBGridColumnItem& item, const TField* field) const
{
    return TFooterCellReader(item, field, showBooleanFields_, showMemoFields_, QLocale(), &footerMemo_);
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
        // An edit that changed shown values and stored nothing was
        // cancelled: the next table change computes every column again.
        const TDataSet* dataSet = ActiveDataSet();
        if (footerEditChangedValues_ && dataSet && dataSet->ChangeCount() == footerSeenChange_)
            footerOwedByCancel_ = true;
    }
    if (!editing)
        footerEditChangedValues_ = false;
}

void TDBDataGrid::FooterAfterTableChange(bool rowsChanged)
{
    const TDataSet* dataSet = ActiveDataSet();
    const std::uint64_t change = dataSet ? dataSet->ChangeCount() : 0;
    const bool recordsChanged = change != footerSeenChange_;
    footerSeenChange_ = change;
    if (!rowsChanged && !recordsChanged && !footerOwedByLoad_ && !footerOwedByCancel_)
        return;
    footerOwedByCancel_ = false;
    if (FooterHeld()) {
        footerOwedByLoad_ = false;
        NoteFooterChangeHeld();
        return;
    }
    // An edit's pause keeps what is owed until the edit ends.
    if (!footerSuspended_)
        footerOwedByLoad_ = false;
    Guarded([this] { RecalculateFooter(); });
}

void TDBDataGrid::FooterAfterCellEdit(int col, bool posted, bool textChanged, bool tableChanged)
{
    if (FooterHeld()) {
        if (tableChanged)
            NoteFooterChangeHeld();
        return;
    }
    if (posted && !textChanged)
        Guarded([&] { RecalculateFooterColumn(col); });
    else if (posted || tableChanged)
        Guarded([this] { RecalculateFooter(); });
}

void TDBDataGrid::RecalculateFooterThroughEditPause()
{
    TFloatingFooter& footer = FloatingFooter();
    if (!footerSuspended_ || !footerEnableBeforeEdit_) {
        RecalculateFooter();
        return;
    }
    // The footer reads the stored records, so the record held in edit mode
    // counts with its stored values.
    footer.SetEnableCalculation(true);
    try {
        RecalculateFooter();
    } catch (...) {
        footer.SetEnableCalculation(false);
        throw;
    }
    footer.SetEnableCalculation(false);
}

void TDBDataGrid::PasteEnded(bool wroteAny)
{
    InvalidateGrid();
    // A paste that ran to its end computes every column; one that an error
    // stopped does so when it had written something, since the values it
    // posted before the error stay.
    const bool stopped = std::uncaught_exceptions() > 0;
    if (!stopped || wroteAny)
        RecalculateFooterThroughEditPause();
}
