#pragma once
// Exact decimal numbers kept as text. A decimal column (a server's numeric,
// an Access decimal) holds more digits than a double does, so its values
// travel between the field and the storage as canonical decimal text: an
// optional "-", the whole digits without leading zeros (at least one), and,
// when there are decimals, "." and every decimal given ("12.50", "-0.5",
// "0", "123456789012345678901234567890.123"). A negative zero is "0".

#include <optional>
#include <string>
#include <string_view>

// Reads "[+|-]digits[.digits][(e|E)[+|-]digits]" (ASCII, digits on at
// least one side of the point, nothing around it) into canonical text,
// keeping every digit given; an exponent moves the point (trailing decimal
// zeros it leaves stay: "1.50e1" gives "15.0"). Nothing for any other text
// or an exponent beyond +-1000.
std::optional<std::string> CanonicalDecimal(std::string_view text);

// The digits before and after the point of canonical text, leading zeros of
// the whole part not counted ("0.05" has 0 and 2).
struct TDecimalDigits {
    int whole = 0;
    int fraction = 0;
};
TDecimalDigits DecimalDigits(std::string_view canonical);

// Checks canonical text against a column of `precision` significant digits
// with `scale` of them after the point (precision 0: no limit, as for an
// unconstrained numeric). Trailing zeros beyond the scale are dropped (the
// value is the same); a value with more decimals than the scale, or more
// whole digits than precision - scale, is refused: the result is then the
// refusal's text naming `field`, for the user. Empty text when it fits, and
// `fitted` then holds the text to store.
std::string FitDecimal(std::string_view canonical, int precision, int scale, const std::string& field,
                       std::string& fitted);
