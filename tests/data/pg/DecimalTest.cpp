// Exact decimal text: every digit kept, one canonical spelling, and the
// check against a column's precision and scale that refuses instead of
// rounding.

#include "Decimal.h"

#include <gtest/gtest.h>

namespace {

TEST(DecimalTest, CanonicalTextKeepsEveryDigit)
{
    // The cases pin the canonical spelling. A plus sign and leading zeros go. A zero loses its
    // sign but keeps its decimals. A lone point gains or loses its zero. An exponent only moves
    // the point: "1.50e1" keeps two digits after the mantissa's point minus one, giving "15.0",
    // and "-25e-3" gives "-0.025".
    const std::pair<const char*, const char*> cases[] = {
        {"12.50", "12.50"},
        {"+007.5", "7.5"},
        {"-0.000", "0.000"},
        {"-0", "0"},
        {".5", "0.5"},
        {"5.", "5"},
        {"-12345678901234567890.12345678901234567890", "-12345678901234567890.12345678901234567890"},
        {"1.50e1", "15.0"},
        {"1e3", "1000"},
        {"-25e-3", "-0.025"},
        {"123E-1", "12.3"},
    };
    for (const auto& [text, canonical] : cases) {
        const std::optional<std::string> got = CanonicalDecimal(text);
        ASSERT_TRUE(got.has_value()) << text;
        EXPECT_EQ(*got, canonical) << text;
    }
    // Refused: empty text, a sign or a point alone, a second point, a comma, surrounding spaces,
    // an exponent without digits, hex, "NaN", and an exponent as large as 1001.
    for (const char* bad : {"", "-", ".", "1.2.3", "1,5", " 1", "1 ", "abc", "1e", "1e+", "0x10", "1e1001", "NaN"})
        EXPECT_FALSE(CanonicalDecimal(bad).has_value()) << bad;
}

TEST(DecimalTest, FittingRefusesTooManyDecimalsOrDigitsAndNeverRounds)
{
    struct Case {
        const char* value;
        int precision, scale;
        const char* fitted;   // nullptr: refused
        const char* refusal;  // a part of the refusal
    };
    // Trailing zeros beyond the scale are dropped as exact ("1.2300" at scale 2 gives "1.23"), but
    // a nonzero digit beyond it refuses. Integer digits are limited to precision minus scale, so
    // (5,2) takes 999.99 and refuses 1000. Precision 0 skips both checks.
    const Case cases[] = {
        {"1.23", 5, 2, "1.23", nullptr},
        {"1.2300", 5, 2, "1.23", nullptr},
        {"1.000", 5, 0, "1", nullptr},
        {"999.99", 5, 2, "999.99", nullptr},
        {"-999.99", 5, 2, "-999.99", nullptr},
        {"0.001", 5, 3, "0.001", nullptr},
        {"1.235", 5, 2, nullptr, "The value 1.235 has too many decimals for field 'Amount', which keeps 2"},
        {"1000", 5, 2, nullptr, "The value 1000 is too large for field 'Amount', which holds at most 3 digits"},
        {"123456789.123456789", 0, 0, "123456789.123456789", nullptr},  // no precision: anything
    };
    for (const Case& c : cases) {
        std::string fitted;
        const std::string refusal = FitDecimal(c.value, c.precision, c.scale, "Amount", fitted);
        if (c.fitted) {
            EXPECT_EQ(refusal, "") << c.value;
            EXPECT_EQ(fitted, c.fitted) << c.value;
        } else {
            // Only a part of the refusal is matched, so the words around it may change.
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        }
    }
}

} // namespace
