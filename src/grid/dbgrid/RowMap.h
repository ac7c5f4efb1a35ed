#pragma once
// TRowMap: which record each grid row shows, and how many rows there are.
//
// The grid never asks for record numbers of its own: data row FixedRows + i
// shows the i-th record in the table's order (the record being inserted
// included, at its place), and the current row is always the current
// record's row. So the map needs only the record count, which the dataset
// keeps, and reading a row costs the same for 100 records and for a million.

class TRowMap
{
public:
    explicit TRowMap(int fixedRows = 2) : fixedRows_(fixedRows) {}

    void SetFixedRows(int fixedRows) { fixedRows_ = fixedRows; }
    int FixedRows() const { return fixedRows_; }
    void SetRecordCount(int count) { recordCount_ = count < 0 ? 0 : count; }
    int RecordCount() const { return recordCount_; }
    // While the footer is shown the last row is the footer row.
    void SetFooter(bool shown) { footer_ = shown; }
    bool Footer() const { return footer_; }

    // FixedRows + N, but at least one data row; plus the footer row.
    int RowCount() const { return fixedRows_ + DataRowCount() + (footer_ ? 1 : 0); }
    // Rows between the fixed rows and the footer: N, at least 1.
    int DataRowCount() const { return recordCount_ > 0 ? recordCount_ : 1; }
    int FirstDataRow() const { return fixedRows_; }
    int LastDataRow() const { return fixedRows_ + DataRowCount() - 1; }
    // -1 while the footer is hidden.
    int FooterRow() const { return footer_ ? RowCount() - 1 : -1; }
    bool IsDataRow(int row) const { return row >= FirstDataRow() && row <= LastDataRow(); }

    // The record a row shows, or -1 (fixed rows, the footer, the blank row
    // of an empty table).
    int RecordOfRow(int row) const
    {
        const int index = row - fixedRows_;
        return index >= 0 && index < recordCount_ ? index : -1;
    }
    // The row of record `index`; the first data row for -1 (no record).
    int RowOfRecord(int index) const { return fixedRows_ + (index < 0 ? 0 : index); }

private:
    int fixedRows_;
    int recordCount_ = 0;
    bool footer_ = false;
};
