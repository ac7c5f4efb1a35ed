#pragma once
// The numbers of one grid column's data cells, as the footer reads them.
//
// The footer reads the text each data cell shows (FooterNumber.h). Building
// every display text and parsing it back is slow for a million records, so
// the reader works the number out of the stored value where that is proven
// to give exactly what the text reads as, and builds the text only for the
// rest (the text path):
// - an empty value shows an empty text: Empty;
// - a whole number shows all its digits: the number itself, as the nearest
//   double (currency too: its four decimals are zeros);
// - a double with a short decimal form (at most 15 significant digits, or
//   four decimals for currency) shows a text that reads back to the double
//   itself: the double;
// - any other double shows its 15 significant digits (four decimals for
//   currency): they are produced by the display text's own routine, without
//   the locale's separators, and read back; a TRoundedNumberMemo keeps
//   these numbers by value from one pass to the next;
// - texts, dates, booleans, large objects, check-box columns and locales
//   whose digits or minus sign are not ASCII take the text path.

#include "CellDisplay.h"
#include "ColumnItem.h"
#include "FooterCalc.h"
#include "FooterNumber.h"
#include "RowStore.h"

#include <QLocale>

#include <cstdint>
#include <optional>
#include <vector>

// What doubles without a short decimal form read as, kept by value: the
// number depends on the value alone (and on whether it is shown as
// currency), never on the record or the locale's separators, so nothing
// ever needs to be invalidated. An open-addressing table of bit patterns;
// it forgets everything when it passes kMaxEntries values.
class TRoundedNumberMemo
{
public:
    static constexpr std::size_t kMaxEntries = 1u << 22;
    // The value of `v` shown with 15 significant digits, read back.
    double General15(double v) { return Remember(v, false); }
    // The value of `v` shown with four decimals, read back.
    double Fixed4(double v) { return Remember(v, true); }
    std::size_t Size() const { return used_; }

private:
    struct TSlot {
        std::uint64_t key = 0;  // the value's bits (tagged), plus one; 0: empty
        double number = 0;
    };
    double Remember(double v, bool currency);
    void Grow();
    std::vector<TSlot> slots_;
    std::size_t used_ = 0;
};

class TFooterCellReader
{
public:
    // A reader for the cells of the column defined by `item` and bound to
    // `field` (null: the table lacks it), with the grid's settings; numbers
    // in `locale`. The field must outlive the reader.
    // `memo` (optional) keeps rounded numbers between passes.
    TFooterCellReader(const TDBGridColumnItem& item, const TField* field, bool showBooleanFields,
                      bool showMemoFields, const QLocale& locale = QLocale(), TRoundedNumberMemo* memo = nullptr);

    // What the cell in the row of record `recordIndex` reads as (-1: a row
    // without a record, which shows no text). REQUIRES: recordIndex <
    // RecordCount().
    TFooterNumber Read(int recordIndex) const;
    // The same for the record in row `row` of `store`, the records of the
    // field's dataset (TDataSet::StoredRecords): the stored value's display
    // text, read as ReadByText reads a cell.
    TFooterNumber ReadStored(const TRowStore& store, std::size_t row) const;
    // Feeds the records [from, to) of `store` into `calc`, each as
    // ReadStored reads it. An error of `calc` propagates.
    void AddStored(const TRowStore& store, std::size_t from, std::size_t to, TColumnCalculation& calc) const;
    // The same through the text path: the cell's display text read back.
    TFooterNumber ReadByText(int recordIndex) const;
    // True when every cell of the column shows the same text (no field, a
    // check box, a hidden large object): Read() then does not depend on
    // the record.
    bool Constant() const { return constant_; }

private:
    TFooterNumber FromValue(const TValue& value) const;
    // Null for a double that only its text can give (not finite, boolean).
    std::optional<TFooterNumber> FromDouble(double value) const;
    TFooterNumber FromFloat(double value) const;

    const TDBGridColumnItem& item_;
    const TField* field_;
    bool showBooleanFields_;
    bool showMemoFields_;
    TNumberSeparators separators_;
    TRoundedNumberMemo* memo_;
    bool plainLocale_ = false;
    bool constant_ = false;
    TFooterNumber constantNumber_;
};
