#pragma once
// Currency amounts kept exactly. An Access file stores an amount as a signed
// 64-bit count of ten-thousandths (-922337203685477.5808 to
// 922337203685477.5807); a double holds only about 15 significant digits,
// so amounts travel between the field and the file as exact decimal text
// instead: an optional "-", the whole digits, ".", four decimals
// ("12345678901234.5678", "-0.0001", "0.0000"). Each storage keeps the
// amount in its own form (a SQLite file as the number it held before).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The exact text of `units` ten-thousandths, with four decimals.
std::string CurrencyText(std::int64_t units);

// Reads "[+|-]digits[.digits][(e|E)[+|-]digits]" (ASCII, digits on at least
// one side of the point, nothing around it) and rounds it to four decimals,
// a fifth decimal of 5 or more away from zero. Gives the exact result as
// CurrencyText writes it, whatever its size ("-0.00004" gives "0.0000");
// nothing for any other text or an exponent beyond +-4000.
std::optional<std::string> RoundedCurrencyText(std::string_view text);

enum class TCurrencyRead { Ok, NotANumber, OutOfRange };

// The count of ten-thousandths of a text RoundedCurrencyText reads: Ok and
// the count in `units`, OutOfRange when the rounded amount lies outside the
// 64-bit range, NotANumber for any other text.
TCurrencyRead ReadCurrency(std::string_view text, std::int64_t& units);

// Exact decimal text ("12.5000") with trailing zeros of its fraction removed
// down to `keepDecimals` decimals ("12.50" for 2, "12.5" for 0; "13" for 0
// drops the point too). Text without a point comes back unchanged.
std::string TrimDecimals(std::string_view exact, int keepDecimals);

// The range, as texts for messages.
inline constexpr const char* kCurrencyMinText = "-922337203685477.5808";
inline constexpr const char* kCurrencyMaxText = "922337203685477.5807";
