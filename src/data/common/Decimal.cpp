/*
 * Turns decimal text into a canonical form and checks it against a field's precision and scale.
 * CanonicalDecimal reads an optional sign, then digits with an optional point and exponent. It
 * shifts the point by the exponent, so the result has no exponent, no leading whole zeros and no
 * sign on zero. DecimalDigits counts the whole and fraction digits of such a text. FitDecimal
 * trims zeros beyond the scale, then compares those counts and gives an error text, or an empty
 * one when the value fits.
 */
#include "Decimal.h"

#include "Exception.h"

#include <cctype>
#include <cstdlib>

namespace {

bool AllDigits(std::string_view s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

std::optional<std::string> CanonicalDecimal(std::string_view text)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    long exponent = 0;
    const std::size_t e = text.find_first_of("eE");
    if (e != std::string_view::npos) {
        std::string_view exp = text.substr(e + 1);
        text = text.substr(0, e);
        bool expNegative = false;
        if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
            expNegative = exp[0] == '-';
            exp.remove_prefix(1);
        }
        // Six digits at most keep strtol in range, and an exponent above 1000 is refused, so the
        // zero padding below stays bounded.
        if (exp.empty() || exp.size() > 6 || !AllDigits(exp))
            return std::nullopt;
        exponent = std::strtol(std::string(exp).c_str(), nullptr, 10);
        if (exponent > 1000)
            return std::nullopt;
        if (expNegative)
            exponent = -exponent;
    }
    std::string_view whole = text, fraction;
    const std::size_t point = text.find('.');
    if (point != std::string_view::npos) {
        whole = text.substr(0, point);
        fraction = text.substr(point + 1);
    }
    // A bare point or a lone sign is refused, while "5." and ".5" pass because one side has
    // digits.
    if ((whole.empty() && fraction.empty()) || !AllDigits(whole) || !AllDigits(fraction))
        return std::nullopt;
    // All digits in one run, and where the point stands in it.
    std::string digits = std::string(whole) + std::string(fraction);
    // "1.25e-3" gives digits "125" and pointAt -2; two zeros are put in front, and the result is
    // "0.00125".
    long pointAt = long(whole.size()) + exponent;
    if (pointAt < 0) {
        digits.insert(0, std::size_t(-pointAt), '0');
        pointAt = 0;
    }
    if (pointAt > long(digits.size()))
        digits.append(std::size_t(pointAt - long(digits.size())), '0');
    std::string intPart = digits.substr(0, std::size_t(pointAt));
    const std::string fracPart = digits.substr(std::size_t(pointAt));
    const std::size_t firstNonZero = intPart.find_first_not_of('0');
    intPart = firstNonZero == std::string::npos ? "0" : intPart.substr(firstNonZero);
    // A zero keeps its fraction zeros: "-0.00" gives "0.00".
    const bool zero = intPart == "0" && fracPart.find_first_not_of('0') == std::string::npos;
    std::string out = negative && !zero ? "-" : "";
    out += intPart;
    if (!fracPart.empty())
        out += "." + fracPart;
    return out;
}

TDecimalDigits DecimalDigits(std::string_view canonical)
{
    if (!canonical.empty() && canonical[0] == '-')
        canonical.remove_prefix(1);
    const std::size_t point = canonical.find('.');
    TDecimalDigits d;
    const std::string_view whole = canonical.substr(0, point);
    // A whole part of "0" counts as no whole digits, so "0.5" has whole 0 and fraction 1.
    d.whole = whole == "0" ? 0 : int(whole.size());
    d.fraction = point == std::string_view::npos ? 0 : int(canonical.size() - point - 1);
    return d;
}

std::string FitDecimal(std::string_view canonical, int precision, int scale, const std::string& field,
                       std::string& fitted)
{
    fitted = std::string(canonical);
    // A precision of zero or less means no limit, and the canonical text is returned as given.
    if (precision <= 0)
        return {};
    // Trailing zeros beyond the scale do not change the value.
    const std::size_t point = fitted.find('.');
    if (point != std::string::npos) {
        // With scale 2, "1.5000" becomes "1.50"; with scale 0, "3.00" becomes "3" once the point
        // goes too.
        while (int(fitted.size() - point - 1) > scale && fitted.back() == '0')
            fitted.pop_back();
        if (fitted.back() == '.')
            fitted.pop_back();
    }
    const TDecimalDigits d = DecimalDigits(fitted);
    // Extra decimals are refused, not rounded: "1.234" fails in a field of scale 2.
    if (d.fraction > scale)
        return FormatMessage("The value %s has too many decimals for field '%s', which keeps %s; "
                             "it is not rounded: type it with at most %s decimals.",
                             {fitted, field, std::to_string(scale), std::to_string(scale)});
    // Precision 5 with scale 2 allows 999.99 but not 1000.00.
    if (d.whole > precision - scale)
        return FormatMessage("The value %s is too large for field '%s', which holds at most %s digits before "
                             "the decimal point.",
                             {fitted, field, std::to_string(precision - scale)});
    return {};
}
