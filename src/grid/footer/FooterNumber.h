#pragma once
// The footer's number reader: how the text that a data cell shows is read as
// a number for the footer's calculations. Pure code over a text and the
// locale's separators; no grid, no dataset.

#include <QLocale>
#include <QString>

// The characters the reader treats specially, taken from a locale.
struct TNumberSeparators {
    QString decimal = QStringLiteral(".");
    QString thousands = QStringLiteral(",");
    // The locale's minus sign when it is not "-" (empty otherwise); read as
    // "-" wherever "-" is read.
    QString minus;

    // The separators of `locale` (Qt's default locale unless given).
    static TNumberSeparators Of(const QLocale& locale = QLocale());
};

// What a text reads as.
struct TFooterNumber {
    enum Kind : unsigned char {
        Number,      // `value` holds the number
        Empty,       // nothing was left to read: counts as 0
        Unreadable,  // what was read is not a number (1.2.3, a date)
    };
    Kind kind = Empty;
    double value = 0;

    static TFooterNumber Of(double v) { return {Number, v}; }
    static TFooterNumber EmptyText() { return {Empty, 0}; }
    static TFooterNumber NotANumber() { return {Unreadable, 0}; }
    // The value a calculation uses: the number, 0 for an empty text.
    double Value() const { return kind == Number ? value : 0.0; }
    bool operator==(const TFooterNumber& other) const;
};

// Reads `text` as a number:
// 1. markup tags ("<...>") are dropped; a text enclosed in "(" and ")" is
//    negative;
// 2. leading characters that are neither digits nor a separator nor "e"/"E"
//    are skipped (a currency symbol, spaces, "("); a skipped "-" makes the
//    number negative;
// 3. then the text is read from the left: thousands separators are skipped,
//    the decimal separator is the decimal point, digits, "+", "-", "e" and
//    "E" are taken, and reading stops at the first other character (a
//    trailing currency symbol, ")" or unit);
// 4. nothing taken gives Empty; what was taken and is not a decimal number
//    (with an optional exponent) gives Unreadable.
// With "." and ",": "$1,200.00" reads 1200, "(12.50)" -12.5, "7 kg" 7.
TFooterNumber ReadFooterNumber(const QString& text, const TNumberSeparators& separators);

// The number of a plain decimal text made of ASCII digits, at most one ".",
// an optional leading sign and an optional exponent ("12.5", "-3e+20").
// Correctly rounded. Returns false (leaving `value` alone) for anything else.
bool ParseDecimal(std::string_view text, double& value);
