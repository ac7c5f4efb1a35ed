// The footer's number reader. A text goes through four steps:
//
//   "<b>($1,200.50)</b> net"
//     1. markup dropped, parentheses      "($1,200.50) net"  (not enclosed: the
//                                          whole text must start with "(" and
//                                          end with ")")
//     2. leading characters skipped       "1,200.50) net"    ("(" and "$" go)
//     3. read from the left               "1200.50"          (stops at ")")
//     4. parsed as a decimal number       1200.5
//
// Step 3 maps the locale's decimal separator to "." and drops its thousands
// separator, so step 4 only ever sees ASCII digits, ".", signs and exponent
// letters and can use the standard library's correctly rounded,
// locale-independent parser.

#include "FooterNumber.h"

#include <charconv>
#include <string>

TNumberSeparators TNumberSeparators::Of(const QLocale& locale)
{
    TNumberSeparators s;
    s.decimal = locale.decimalPoint();
    s.thousands = locale.groupSeparator();
    const QString minus = locale.negativeSign();
    s.minus = minus == QLatin1String("-") ? QString() : minus;
    return s;
}

bool TFooterNumber::operator==(const TFooterNumber& other) const
{
    if (kind != other.kind)
        return false;
    // Compared bit for bit apart from the sign of zero, so a test sees any
    // difference of rounding.
    return kind != Number || value == other.value;
}

namespace {

// `text` without markup tags: everything from "<" to the next ">" goes. A
// "<" without a closing ">" is kept, as ordinary text.
QString WithoutMarkup(const QString& text)
{
    if (!text.contains(QLatin1Char('<')))
        return text;
    QString result;
    result.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        if (text[i] == QLatin1Char('<')) {
            const qsizetype close = text.indexOf(QLatin1Char('>'), i + 1);
            if (close >= 0) {
                i = close + 1;
                continue;
            }
        }
        result += text[i];
        ++i;
    }
    return result;
}

bool At(const QString& text, qsizetype i, const QString& what)
{
    return !what.isEmpty() && QStringView(text).mid(i).startsWith(what);
}

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool IsExponent(QChar c) { return c == QLatin1Char('e') || c == QLatin1Char('E'); }

} // namespace

bool ParseDecimal(std::string_view text, double& value)
{
    // from_chars takes no "+" before the number: step over it here.
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    if (body.empty() || body[0] == '+' || body[0] == '-')
        return false;
    // Only digits, one point and an exponent: no "inf", "nan" or hex.
    for (char c : body) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
            return false;
    }
    double result = 0;
    const auto [end, error] = std::from_chars(body.data(), body.data() + body.size(), result,
                                              std::chars_format::general);
    if (error != std::errc() || end != body.data() + body.size())
        return false;
    value = negative ? -result : result;
    return true;
}

TFooterNumber ReadFooterNumber(const QString& original, const TNumberSeparators& separators)
{
    const QString text = WithoutMarkup(original);
    const QString trimmed = text.trimmed();
    bool negative = trimmed.size() >= 2 && trimmed.startsWith(QLatin1Char('(')) && trimmed.endsWith(QLatin1Char(')'));

    auto isMinus = [&](qsizetype i) {
        return text[i] == QLatin1Char('-') || At(text, i, separators.minus);
    };

    // Step 2: skip what cannot start a number.
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (IsDigit(c) || IsExponent(c) || At(text, i, separators.decimal) || At(text, i, separators.thousands))
            break;
        if (isMinus(i))
            negative = true;
        i += At(text, i, separators.minus) ? separators.minus.size() : 1;
    }

    // Step 3: take the number's characters.
    std::string taken;
    while (i < text.size()) {
        const QChar c = text[i];
        if (At(text, i, separators.thousands)) {
            i += separators.thousands.size();
        } else if (At(text, i, separators.decimal)) {
            taken += '.';
            i += separators.decimal.size();
        } else if (IsDigit(c) || IsExponent(c) || c == QLatin1Char('+') || c == QLatin1Char('-')) {
            taken += char(c.unicode());
            ++i;
        } else if (At(text, i, separators.minus)) {
            taken += '-';
            i += separators.minus.size();
        } else {
            break;
        }
    }

    if (taken.empty())
        return TFooterNumber::EmptyText();
    double value = 0;
    if (!ParseDecimal(taken, value))
        return TFooterNumber::NotANumber();
    return TFooterNumber::Of(negative ? -value : value);
}
