// The decoders of stored Jet values, the header checks and the field type
// of every Jet column type. No fixture holds dates before 1900 or near
// 9999, negative times, or odd currency amounts, so they are tested here
// against tables of stored values.

#include "Currency.h"
#include "JetHeader.h"
#include "JetValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<std::uint8_t> out;
    for (int v : values)
        out.push_back(std::uint8_t(v));
    return out;
}

} // namespace

TEST(JetDateText, DecodesDaysSince1899WithAccessRuleForNegativeTimes)
{
    struct Case { double days; const char* text; };
    const Case cases[] = {
        {0.0, "1899-12-30 00:00:00"},
        {1.0, "1899-12-31 00:00:00"},
        {2.0, "1900-01-01 00:00:00"},
        {61.0, "1900-03-01 00:00:00"},          // 1900 has no 29 February
        {27293.0, "1974-09-21 00:00:00"},
        {36526.0, "2000-01-01 00:00:00"},
        {0.5, "1899-12-30 12:00:00"},
        {36526.104344907407, "2000-01-01 02:30:15"}, // 02:30:15.4 rounds down
        {36526.25000578704, "2000-01-01 06:00:01"},  // 06:00:00.5 rounds up
        // Before 1899-12-30 the day counts towards zero and the fraction,
        // without its sign, is the time of day.
        {-0.5, "1899-12-30 12:00:00"},
        {-1.0, "1899-12-29 00:00:00"},
        {-1.25, "1899-12-29 06:00:00"},
        {-1.75, "1899-12-29 18:00:00"},
        {-53797.0, "1752-09-14 00:00:00"},
        {-72987.0, "1700-03-01 00:00:00"},      // 1700 is no leap year
        {-109512.75, "1600-02-29 18:00:00"},    // 1600 is one
        {-304324.5, "1066-10-14 12:00:00"},
        {-657434.0, "0100-01-01 00:00:00"},     // the first day Access accepts
        {-693593.0, "0001-01-01 00:00:00"},
        {2958465.0, "9999-12-31 00:00:00"},     // the last day Access accepts
        {2958465.999988426, "9999-12-31 23:59:59"},
        // A time that rounds to midnight moves to the next calendar day.
        {1.9999999999, "1900-01-01 00:00:00"},
        {-1.9999999999, "1899-12-30 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.days);
        const std::optional<std::string> text = JetDateText(c.days);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(*text, c.text);
    }
}

TEST(JetDateText, GivesNothingOutsideYearsOneTo9999)
{
    for (double days : {-693594.0, -1e9, 2958465.9999999, 2958466.0, 1e300, std::nan(""),
                        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(JetDateText(days).has_value()) << days;
}

TEST(JetCurrencyValue, IsTheExactAmount)
{
    struct Case { std::int64_t stored; const char* value; };
    const Case cases[] = {
        {35000, "3.5000"}, {0, "0.0000"}, {1, "0.0001"}, {-1, "-0.0001"}, {12345, "1.2345"},
        {-9999999, "-999.9999"}, {1234567890123, "123456789.0123"}, {123456789012345678, "12345678901234.5678"},
        {std::numeric_limits<std::int64_t>::max(), "922337203685477.5807"},
        {std::numeric_limits<std::int64_t>::min(), "-922337203685477.5808"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CurrencyText(c.stored), c.value) << c.stored;
}

TEST(JetNumericText, IsExactDecimalText)
{
    struct Case { std::vector<std::uint8_t> stored; int scale; const char* text; };
    // Sign byte, then four little-endian 32-bit words, most significant first.
    const Case cases[] = {
        {Bytes({0, 0,0,0,0, 0,0,0,0, 0,0,0,0, 1,0,0,0}), 0, "1"},
        {Bytes({0x80, 0,0,0,0, 0,0,0,0, 0,0,0,0, 1,0,0,0}), 0, "-1"},
        {Bytes({0, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0}), 0, "0"},
        {Bytes({0x80, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0,0,0,0}), 2, "0.00"},
        {Bytes({0, 0,0,0,0, 0,0,0,0, 0,0,0,0, 0xE2,0x04,0,0}), 2, "12.50"},     // 1250
        {Bytes({0x80, 0,0,0,0, 0,0,0,0, 0,0,0,0, 5,0,0,0}), 4, "-0.0005"},
        // 2^64 + 2 = 18446744073709551618: more digits than a double keeps.
        {Bytes({0, 0,0,0,0, 1,0,0,0, 0,0,0,0, 2,0,0,0}), 0, "18446744073709551618"},
        // 10^28 - 1, the largest decimal(28) value, with 10 decimals.
        {Bytes({0, 0,0,0,0, 0x5E,0xCE,0x4F,0x20, 0x61,0x02,0x25,0x3E, 0xFF,0xFF,0xFF,0x0F}), 10,
         "999999999999999999.9999999999"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JetNumericText(c.stored, c.scale), c.text);
}

TEST(JetGuidText, SwapsTheFirstThreeGroups)
{
    const auto stored = Bytes({0x78,0x56,0x34,0x12, 0xBC,0x9A, 0xF0,0xDE, 0x01,0x23, 0x45,0x67,0x89,0xAB,0xCD,0xEF});
    EXPECT_EQ(JetGuidText(stored), "{12345678-9ABC-DEF0-0123-456789ABCDEF}");
}

TEST(JetUcs2Text, ReadsPlainAndCompressedText)
{
    struct Case { std::vector<std::uint8_t> stored; const char* text; };
    const Case cases[] = {
        {Bytes({'a', 0, 'b', 0}), "ab"},
        {Bytes({}), ""},
        {Bytes({0x1F, 0x04, 0x40, 0x04}), "\xD0\x9F\xD1\x80"},                     // "Пр"
        {Bytes({0xFF, 0xFE, 'a', 'b', 0xE4}), "ab\xC3\xA4"},                         // compressed "abä"
        // A 0 byte switches to two-byte characters and back.
        {Bytes({0xFF, 0xFE, 'x', 0, 0x22, 0x6F, 0x57, 0x5B, 0, 'y'}), "x\xE6\xBC\xA2\xE5\xAD\x97y"}, // x漢字y
        {Bytes({0x3D, 0xD8, 0x00, 0xDE}), "\xF0\x9F\x98\x80"},                      // a surrogate pair
        {Bytes({0x3D, 0xD8, 'a', 0}), "\xEF\xBF\xBD" "a"},                          // an unpaired one
        {Bytes({'a', 0, 'b'}), "a"},                                                // an odd last byte
    };
    for (const Case& c : cases)
        EXPECT_EQ(JetUcs2Text(c.stored), c.text);
}

TEST(JetFieldType, MapsEveryColumnType)
{
    struct Case { std::uint8_t type; std::uint8_t flags; std::uint16_t length; TFieldType field; int jet3Size; int jet4Size; };
    const Case cases[] = {
        {kJetBool, 0x01, 0, ftBoolean, 0, 0},
        {kJetByte, 0x01, 1, ftByte, 0, 0},
        {kJetInt, 0x01, 2, ftSmallint, 0, 0},
        {kJetLong, 0x01, 4, ftInteger, 0, 0},
        {kJetLong, 0x05, 4, ftAutoInc, 0, 0},        // AutoNumber
        {kJetMoney, 0x01, 8, ftCurrency, 0, 0},
        {kJetFloat, 0x01, 4, ftSingle, 0, 0},
        {kJetDouble, 0x01, 8, ftFloat, 0, 0},
        {kJetDateTime, 0x01, 8, ftDateTime, 0, 0},
        {kJetText, 0x00, 100, ftString, 100, 50},    // Jet 4 stores two bytes per character
        {kJetMemo, 0x00, 0, ftMemo, 0, 0},
        {kJetOle, 0x00, 0, ftBlob, 0, 0},
        {kJetGuid, 0x41, 16, ftGuid, 38, 38},
        {kJetNumeric, 0x01, 17, ftFMTBcd, 0, 0},
        {kJetBinary, 0x00, 255, ftVarBytes, 0, 0},
        {0x12, 0x00, 4, ftVarBytes, 0, 0},          // a code this engine does not know
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        TJetColumn column;
        column.type = c.type;
        column.flags = c.flags;
        column.length = c.length;
        const TJetFieldType jet3 = JetFieldType(column, TJetVersion::Jet3);
        const TJetFieldType jet4 = JetFieldType(column, TJetVersion::Jet4);
        EXPECT_EQ(jet3.type, c.field);
        EXPECT_EQ(jet4.type, c.field);
        EXPECT_EQ(jet3.size, c.jet3Size);
        EXPECT_EQ(jet4.size, c.jet4Size);
    }
}

TEST(JetHeader, RecognisesTheEngineByName)
{
    const std::string jet = std::string("\x00\x01\x00\x00Standard Jet DB\x00\x01", 21);
    const std::string ace = std::string("\x00\x01\x00\x00Standard ACE DB\x00\x02", 21);
    EXPECT_EQ(JetHeaderKind(jet), TJetHeaderKind::Jet);
    EXPECT_EQ(JetHeaderKind(ace), TJetHeaderKind::Ace);
    EXPECT_EQ(JetHeaderKind(jet.substr(0, 19)), TJetHeaderKind::NotJet);
    EXPECT_EQ(JetHeaderKind("SQLite format 3\0\0\0\0\0"), TJetHeaderKind::NotJet);
    EXPECT_EQ(JetHeaderKind(std::string(21, '\0')), TJetHeaderKind::NotJet);
}

TEST(JetHeader, FindsKeyAndPasswordUnderTheMasks)
{
    for (const TJetVersion version : {TJetVersion::Jet3, TJetVersion::Jet4}) {
        SCOPED_TRACE(version == TJetVersion::Jet3 ? "Jet 3" : "Jet 4");
        // A plain header: code page 1252, creation date 38000.5, no key, and
        // (for Jet 4) the password area holding just the date mask.
        std::vector<std::uint8_t> page(kJetHeaderBytes, 0);
        std::memcpy(page.data(), "\x00\x01\x00\x00Standard Jet DB\x00", 20);
        page[kJetHeaderVersion] = version == TJetVersion::Jet3 ? 0 : 1;
        page[kJetHeaderCodePage] = 0xE4;
        page[kJetHeaderCodePage + 1] = 0x04;
        const double created = 38000.5;
        std::memcpy(&page[kJetHeaderCreated], &created, 8);
        const std::uint8_t mask[4] = {0x70, 0x94, 0, 0}; // 38000 little-endian
        if (version == TJetVersion::Jet4)
            for (int i = 0; i < 40; ++i)
                page[kJetHeaderPassword + i] = mask[i % 4];
        const auto read = [&](std::vector<std::uint8_t> plain) {
            ToggleJetHeaderMask(plain, version);
            return ReadJetHeader(plain);
        };
        const TJetHeader clean = read(page);
        EXPECT_EQ(clean.version, version);
        EXPECT_EQ(clean.codePage, 1252);
        EXPECT_FALSE(clean.encrypted);
        EXPECT_FALSE(clean.hasPassword);

        std::vector<std::uint8_t> keyed = page;
        keyed[kJetHeaderKey + 2] = 0x5A;
        EXPECT_TRUE(read(keyed).encrypted);

        std::vector<std::uint8_t> protectedByPassword = page;
        protectedByPassword[kJetHeaderPassword + 2] ^= 's'; // the third byte of the password
        EXPECT_TRUE(read(protectedByPassword).hasPassword);
    }
}
