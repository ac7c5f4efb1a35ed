#pragma once
// Currency fields: typed text to the exact amount and the exact amount to
// text, in the locale (Currency.h holds the amount's exact text form).

#include "Value.h"

#include <QLocale>
#include <QString>

#include <optional>
#include <string_view>

// The exact amount of `text` written in `locale` (its digits, decimal
// point, signs and exponent character; no group separator), rounded to
// four decimals, as exact text. Nothing when the text is no such number.
std::optional<TValue> CurrencyValueFromText(const QString& text, const QLocale& locale);

// An exact amount shown in `locale`: trailing zeros of its four decimals
// dropped down to `keepDecimals` (2 for display, 0 for editing). A text
// that is not an exact amount (another program's text in a SQLite column)
// is shown as stored, with the locale's decimal point.
QString CurrencyExactText(std::string_view exact, const QLocale& locale, int keepDecimals);
