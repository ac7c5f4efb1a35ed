// Locale glue of currency fields (see FieldCurrency.h). The locale's
// characters are mapped to ASCII and back around the exact text of
// Currency.h, so no amount passes through a double.

#include "FieldCurrency.h"

#include "Currency.h"

namespace {

// `text` with the locale's number characters in ASCII; empty when a
// character is none of them.
std::string AsciiNumber(const QString& text, const QLocale& locale)
{
    // Each of the locale's signs may be several characters long, so each one is matched as a
    // prefix of the rest. An empty one is skipped, because it would match at every position
    // without advancing `i` and the loop would never end.
    const QString point = locale.decimalPoint(), minus = locale.negativeSign(), plus = locale.positiveSign(),
                  exponent = locale.exponential();
    // The locale's digits are taken as the ten code points starting at its zero digit. A zero
    // digit of two UTF-16 units falls back to ASCII '0'.
    const char16_t zero = locale.zeroDigit().size() == 1 ? locale.zeroDigit().at(0).unicode() : u'0';
    std::string out;
    for (qsizetype i = 0; i < text.size();) {
        const QStringView rest = QStringView(text).mid(i);
        const char16_t c = text.at(i).unicode();
        if (!point.isEmpty() && rest.startsWith(point)) {
            out += '.';
            i += point.size();
        } else if (!minus.isEmpty() && rest.startsWith(minus)) {
            out += '-';
            i += minus.size();
        } else if (!plus.isEmpty() && rest.startsWith(plus)) {
            out += '+';
            i += plus.size();
        } else if (!exponent.isEmpty() && rest.startsWith(exponent, Qt::CaseInsensitive)) {
            out += 'e';
            i += exponent.size();
        } else if (c >= zero && c <= zero + 9) {
            out += char('0' + (c - zero));
            ++i;
        } else if ((c >= u'0' && c <= u'9') || c == u'e' || c == u'E' || c == u'-' || c == u'+') {
            out += char(c);
            ++i;
        } else {
            // Anything else, such as a group separator or a space, empties the whole result, which
            // the caller takes as no number.
            return {};
        }
    }
    return out;
}

} // namespace

std::optional<TValue> CurrencyValueFromText(const QString& text, const QLocale& locale)
{
    const std::string ascii = AsciiNumber(text, locale);
    if (ascii.empty())
        return std::nullopt;
    // Checks the syntax and rounds to four decimals: "1.23456" gives "1.2346", and "1.2.3" gives
    // nothing.
    const std::optional<std::string> exact = RoundedCurrencyText(ascii);
    if (!exact)
        return std::nullopt;
    return TValue::Text(*exact);
}

QString CurrencyExactText(std::string_view exact, const QLocale& locale, int keepDecimals)
{
    // An exact amount is a text that rounding leaves unchanged, like "12.5000"; "12.5" or "1e2" is
    // not.
    const bool isAmount = RoundedCurrencyText(exact) == std::optional<std::string>(std::string(exact));
    const std::string ascii = isAmount ? TrimDecimals(exact, keepDecimals) : std::string(exact);
    if (!isAmount)
        return QString::fromUtf8(ascii.data(), qsizetype(ascii.size())).replace(QLatin1Char('.'), locale.decimalPoint());
    const QString zero = locale.zeroDigit();
    QString out;
    // The trimmed text holds only '-', '.' and ASCII digits, so each one maps to one locale
    // string. With keepDecimals 2, "12.5000" becomes "12.50" in the locale's digits.
    for (const char c : ascii) {
        if (c == '-')
            out += locale.negativeSign();
        else if (c == '.')
            out += locale.decimalPoint();
        else if (zero.size() == 1)
            out += QChar(char16_t(zero.at(0).unicode() + (c - '0')));
        else
            out += QLatin1Char(c);
    }
    return out;
}
