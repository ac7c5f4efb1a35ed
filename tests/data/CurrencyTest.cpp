// Exact currency amounts (Currency.h): the texts read, rounded at the fifth
// decimal half away from zero, and the 64-bit range of ten-thousandths.

#include "Currency.h"

#include <gtest/gtest.h>

#include <limits>

// Each text must read back as its exact four-decimal form. An exponent moves the point before
// rounding: "-1.5E-4" is -0.00015, and its fifth decimal 5 rounds away from zero to -0.0002.
// "-0.00004" rounds toward zero and comes out without a sign, as "-0" does. The last case shows
// that this text form has no 64-bit limit.
TEST(Currency, TextsAreRoundedToFourDecimalsExactly)
{
    struct Case { const char* text; const char* exact; };
    const Case cases[] = {
        {"12345678901234.5678", "12345678901234.5678"},
        {"922337203685477.5807", "922337203685477.5807"},
        {"-922337203685477.5808", "-922337203685477.5808"},
        {"12.5", "12.5000"}, {"+12.", "12.0000"}, {".5", "0.5000"}, {"007", "7.0000"},
        // The fifth decimal: 5 and more away from zero, on both signs.
        {"1.23455", "1.2346"}, {"-1.23455", "-1.2346"}, {"1.234549999", "1.2345"}, {"-1.234549999", "-1.2345"},
        {"0.00005", "0.0001"}, {"-0.00005", "-0.0001"}, {"-0.00004", "0.0000"}, {"-0", "0.0000"},
        {"9.99995", "10.0000"}, {"-99999.99999", "-100000.0000"},
        {"1e3", "1000.0000"}, {"-1.5E-4", "-0.0002"}, {"123456789012345678901234567890", "123456789012345678901234567890.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RoundedCurrencyText(c.text), std::optional<std::string>(c.exact));
    }
    // Each of these texts is refused whole: a sign or a point alone, a second point, a comma, a
    // leading or trailing space, an exponent without digits, hex, inf, and an exponent too large
    // to expand.
    for (const char* text : {"", "-", ".", "1.2.3", "1,5", " 1", "1 ", "e5", "1e", "1e+", "0x10", "inf", "1e5000", "--1"})
        EXPECT_FALSE(RoundedCurrencyText(text).has_value()) << text;
}

TEST(Currency, TheCountOfTenThousandthsCoversTheWhole64BitRange)
{
    // Units are ten-thousandths, so 922337203685477.5807 is 9223372036854775807 units, the int64
    // maximum. A fifth decimal of 4 rounds down onto the maximum and is Ok, while 5 rounds up one
    // unit past it and is OutOfRange. The negative side reaches one unit further, down to the
    // minimum.
    struct Case { const char* text; TCurrencyRead result; std::int64_t units; };
    const Case cases[] = {
        {"922337203685477.5807", TCurrencyRead::Ok, std::numeric_limits<std::int64_t>::max()},
        {"-922337203685477.5807", TCurrencyRead::Ok, -std::numeric_limits<std::int64_t>::max()},
        {"-922337203685477.5808", TCurrencyRead::Ok, std::numeric_limits<std::int64_t>::min()},
        {"922337203685477.58074", TCurrencyRead::Ok, std::numeric_limits<std::int64_t>::max()},
        {"922337203685477.5808", TCurrencyRead::OutOfRange, 0},
        {"922337203685477.58075", TCurrencyRead::OutOfRange, 0},
        {"-922337203685477.5809", TCurrencyRead::OutOfRange, 0},
        {"1e20", TCurrencyRead::OutOfRange, 0},
        {"12345678901234.5678", TCurrencyRead::Ok, 123456789012345678},
        {"-0.00005", TCurrencyRead::Ok, -1},
        {"0", TCurrencyRead::Ok, 0},
        {"twelve", TCurrencyRead::NotANumber, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::int64_t units = 0;
        EXPECT_EQ(ReadCurrency(c.text, units), c.result);
        // Units are compared only on Ok, because the failing cases expect nothing of them.
        if (c.result == TCurrencyRead::Ok) {
            EXPECT_EQ(units, c.units);
        }
    }
    // CurrencyText and ReadCurrency undo each other for these units, both extremes included.
    for (const std::int64_t units : {std::numeric_limits<std::int64_t>::min(), std::int64_t(-1), std::int64_t(0),
                                     std::int64_t(35000), std::numeric_limits<std::int64_t>::max()}) {
        std::int64_t back = 0;
        EXPECT_EQ(ReadCurrency(CurrencyText(units), back), TCurrencyRead::Ok);
        EXPECT_EQ(back, units);
    }
    EXPECT_EQ(CurrencyText(std::numeric_limits<std::int64_t>::min()), "-922337203685477.5808");
    EXPECT_EQ(CurrencyText(-1), "-0.0001");
    EXPECT_EQ(CurrencyText(35000), "3.5000");
    // TrimDecimals drops trailing zeros down to the given number of decimals, and with 0 it drops
    // the point as well: "-13.0000" becomes "-13". "1.2345" keeps all four decimals because none
    // of them is a trailing zero.
    EXPECT_EQ(TrimDecimals("3.5000", 2), "3.50");
    EXPECT_EQ(TrimDecimals("3.5000", 0), "3.5");
    EXPECT_EQ(TrimDecimals("-13.0000", 0), "-13");
    EXPECT_EQ(TrimDecimals("1.2345", 2), "1.2345");
}
