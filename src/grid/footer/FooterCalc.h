#pragma once
// The footer's calculations: the calculation kinds, the running result of
// one column over its rows, and the text a result is shown as. Pure code;
// the grid feeds it the numbers of a column's cells (FooterNumber.h).

#include "FooterNumber.h"

#include "Exception.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

// Calculation of a footer cell. The program uses acSUM, acAVG and acMIN;
// the other kinds exist with their ordinals but compute nothing (a cell
// with one of them keeps its text).
enum TColumnCalcType : std::uint8_t {
    acNONE = 0,
    acSUM = 1,
    acAVG = 2,
    acCOUNT = 3,
    acMIN = 4,
    acMAX = 5,
    acSPREAD = 6,
    acCUSTOM = 7,
    acDISTINCT = 8,
    acSTDDEV = 9,
};

// True for the kinds that give a result: acSUM, acAVG and acMIN.
bool IsComputedCalc(TColumnCalcType calc);

// Errors of the grid itself.
class EDataGridError : public Exception
{
public:
    using Exception::Exception;
};

inline constexpr const char* kNotAFloatMessage = "Cell does not contain a float value";

// One column's calculation over its rows, fed row by row from the first
// data row to the last:
// - acSUM: the sum of the numbers (64-bit floating point, in row order);
//   unreadable texts add nothing, empty ones 0;
// - acAVG: that sum divided by the number of rows fed, empty and unreadable
//   rows included;
// - acMIN: the first row's number, then every smaller number; an unreadable
//   later row is passed over, an empty one counts as 0. Add() throws
//   EDataGridError kNotAFloatMessage when the first row is unreadable.
// REQUIRES: IsComputedCalc(calc).
class TColumnCalculation
{
public:
    explicit TColumnCalculation(TColumnCalcType calc) : calc_(calc) {}

    void Add(const TFooterNumber& number)
    {
        const bool first = count_ == 0;
        if (number.kind == TFooterNumber::Unreadable) {
            if (first && calc_ == acMIN)
                throw EDataGridError(kNotAFloatMessage);
        } else {
            const double v = number.Value();
            sum_ += v;
            if (first || v < min_)
                min_ = v;
        }
        ++count_;
    }

    // Adds `rows` rows that all read as `number` (the blank row of an empty
    // table, or a column whose cells all show the same text).
    void AddSame(const TFooterNumber& number, std::int64_t rows);

    std::int64_t Count() const { return count_; }
    // The result; nullopt before any row was fed.
    std::optional<double> Result() const;

private:
    TColumnCalcType calc_;
    std::int64_t count_ = 0;
    double sum_ = 0;
    double min_ = 0;
};

// A result as the footer shows it, through the grid's float format: "%.Nf"
// (the grid's "%.2f" included), "%.Ne", "%.Ng" or "%f": fixed point,
// scientific or shortest of the two, with N decimals (6 when not given).
// The decimal separator is the locale's, the minus sign a leading "-", and
// no thousands separators are written (1234.5 gives "1234.50"). Any other
// format is taken as "%.2f".
QString FormatFooterFloat(const QString& format, double value, const QLocale& locale = QLocale());
