// Exact currency texts (see Currency.h). The rounding works on the digits
// themselves, so no amount passes through a double on its way.

#include "Currency.h"

#include <limits>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Adds one to the last digit of `digits`, carrying; may grow it by a digit.
void Increment(std::string& digits)
{
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

std::string CurrencyText(std::int64_t units)
{
    // The magnitude in unsigned arithmetic, so the most negative count has one.
    const std::uint64_t magnitude = units < 0 ? std::uint64_t(0) - std::uint64_t(units) : std::uint64_t(units);
    std::string fraction = std::to_string(magnitude % 10000);
    fraction.insert(0, 4 - fraction.size(), '0');
    return (units < 0 ? "-" : "") + std::to_string(magnitude / 10000) + "." + fraction;
}

std::optional<std::string> RoundedCurrencyText(std::string_view text)
{
    std::size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    std::string digits; // every digit of the number, the point left out
    std::size_t whole = 0;
    while (at < text.size() && IsDigit(text[at]))
        digits += text[at++];
    whole = digits.size();
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (at < text.size() && IsDigit(text[at]))
            digits += text[at++];
    }
    if (digits.empty())
        return std::nullopt;
    long exponent = 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        bool negativeExponent = false;
        if (at < text.size() && (text[at] == '+' || text[at] == '-'))
            negativeExponent = text[at++] == '-';
        if (at == text.size())
            return std::nullopt;
        while (at < text.size() && IsDigit(text[at])) {
            exponent = exponent * 10 + (text[at++] - '0');
            if (exponent > 4000)
                return std::nullopt;
        }
        if (negativeExponent)
            exponent = -exponent;
    }
    if (at != text.size())
        return std::nullopt;

    // The point stands after `point` digits of `digits` (before them when
    // negative); pad with zeros until it lies inside, with five decimals.
    long point = long(whole) + exponent;
    if (point < 0) {
        digits.insert(0, std::size_t(-point), '0');
        point = 0;
    }
    if (digits.size() < std::size_t(point) + 5)
        digits.append(std::size_t(point) + 5 - digits.size(), '0');
    const bool up = digits[std::size_t(point) + 4] >= '5';
    digits.resize(std::size_t(point) + 4);
    if (up)
        Increment(digits);
    std::string integer = digits.substr(0, digits.size() - 4);
    const std::string fraction = digits.substr(digits.size() - 4);
    const std::size_t first = integer.find_first_not_of('0');
    integer = first == std::string::npos ? "0" : integer.substr(first);
    const bool zero = integer == "0" && fraction == "0000";
    return (negative && !zero ? "-" : "") + integer + "." + fraction;
}

TCurrencyRead ReadCurrency(std::string_view text, std::int64_t& units)
{
    const std::optional<std::string> exact = RoundedCurrencyText(text);
    if (!exact)
        return TCurrencyRead::NotANumber;
    const bool negative = (*exact)[0] == '-';
    const std::string_view digits = std::string_view(*exact).substr(negative ? 1 : 0);
    // The count's magnitude, digit by digit; 20 digits cannot overflow 128 bits.
    if (digits.size() > 21) // 16 whole digits, the point, four decimals
        return TCurrencyRead::OutOfRange;
    using TWide = unsigned __int128;
    TWide magnitude = 0;
    for (const char c : digits)
        if (c != '.')
            magnitude = magnitude * 10 + unsigned(c - '0');
    const TWide limit = TWide(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    if (magnitude > limit)
        return TCurrencyRead::OutOfRange;
    units = negative ? std::int64_t(std::uint64_t(0) - std::uint64_t(magnitude)) : std::int64_t(magnitude);
    return TCurrencyRead::Ok;
}

std::string TrimDecimals(std::string_view exact, int keepDecimals)
{
    std::string text(exact);
    const std::size_t point = text.find('.');
    if (point == std::string::npos)
        return text;
    const std::size_t keepTo = point + 1 + std::size_t(keepDecimals);
    while (text.size() > keepTo && text.back() == '0')
        text.pop_back();
    if (text.size() == point + 1)
        text.pop_back();
    return text;
}
