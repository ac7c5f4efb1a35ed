// Splitting rows into columns, on rows built byte by byte: NULL against the
// empty text, columns added after a row was written, the Jet 3 jump table,
// and rows whose offsets are broken.

#include "JetRow.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TJetColumn Column(std::uint8_t type, std::uint16_t number, bool fixed, std::uint16_t offset, std::uint16_t length)
{
    TJetColumn c;
    c.type = type;
    c.number = number;
    c.flags = fixed ? 0x01 : 0x00;
    (fixed ? c.fixedOffset : c.varIndex) = offset;
    c.length = length;
    return c;
}

std::string Text(TJetBytes b) { return std::string(b.begin(), b.end()); }

// A Jet 4 table: long, text, text, yes/no, and a long added later.
TJetTableDef Jet4Table()
{
    TJetTableDef t;
    t.varColumnCount = 2;
    t.columns = {Column(kJetLong, 0, true, 0, 4), Column(kJetText, 1, false, 0, 100),
                 Column(kJetText, 2, false, 1, 100), Column(kJetBool, 3, true, 0, 0),
                 Column(kJetLong, 4, true, 4, 4)};
    return t;
}

// A row of that table written when it had four columns: 7, "a", "", true.
std::vector<std::uint8_t> Jet4Row(std::uint8_t nullMask)
{
    return {4, 0,                // column count
            7, 0, 0, 0,          // the long at fixed offset 0
            'a', 0,              // text slot 0 at 6..8; slot 1 is empty at 8..8
            8, 0, 8, 0, 6, 0,    // offsets, last slot first: end of data 8, slot 1 at 8, slot 0 at 6
            2, 0,                // two variable-length slots
            nullMask};
}

} // namespace

TEST(CrackJetRow, TellsNullFromEmptyText)
{
    const TJetLayout& layout = JetLayout(TJetVersion::Jet4);
    const TJetTableDef table = Jet4Table();
    std::vector<TJetField> f;

    const auto all = Jet4Row(0x0F);
    CrackJetRow(all, layout, table, f);
    ASSERT_EQ(f.size(), 5u);
    EXPECT_TRUE(f[0].present);
    EXPECT_EQ(Text(f[0].data), std::string("\x07\0\0\0", 4));
    EXPECT_TRUE(f[1].present);
    EXPECT_EQ(Text(f[1].data), std::string("a\0", 2));
    EXPECT_TRUE(f[2].present);          // the empty text, not NULL
    EXPECT_TRUE(f[2].data.empty());
    EXPECT_TRUE(f[3].present);          // yes
    EXPECT_FALSE(f[4].present);         // added after the row was written: NULL

    const auto nulls = Jet4Row(0x01);   // only the long is set
    CrackJetRow(nulls, layout, table, f);
    EXPECT_TRUE(f[0].present);
    EXPECT_FALSE(f[1].present);
    EXPECT_FALSE(f[2].present);         // NULL, though stored exactly like the empty text
    EXPECT_FALSE(f[3].present);         // no
}

TEST(CrackJetRow, FollowsTheJet3JumpTable)
{
    // Two text columns; the first holds 300 bytes, so the second starts past
    // byte 256 and the one-byte offsets need the jump table.
    TJetTableDef table;
    table.varColumnCount = 2;
    table.columns = {Column(kJetText, 0, false, 0, 255), Column(kJetText, 1, false, 1, 255)};
    std::vector<std::uint8_t> row;
    row.push_back(2);                         // column count
    row.insert(row.end(), 300, 'x');          // slot 0 at 1..301
    row.push_back('y');
    row.push_back('z');                       // slot 1 at 301..303
    row.push_back(303 - 256);                 // end of data
    row.push_back(301 - 256);                 // slot 1
    row.push_back(1);                         // slot 0
    row.push_back(1);                         // jump entry: slot 1 is the first past 256
    row.push_back(2);                         // two variable-length slots
    row.push_back(0x03);                      // null mask
    ASSERT_EQ(row.size(), 309u);

    std::vector<TJetField> f;
    CrackJetRow(row, JetLayout(TJetVersion::Jet3), table, f);
    EXPECT_EQ(Text(f[0].data), std::string(300, 'x'));
    EXPECT_EQ(Text(f[1].data), "yz");
}

TEST(CrackJetRow, RefusesOffsetsOutsideTheRow)
{
    const TJetLayout& layout = JetLayout(TJetVersion::Jet4);
    const TJetTableDef table = Jet4Table();
    struct Case { const char* what; std::size_t at; std::uint8_t value; std::size_t keep; };
    const Case cases[] = {
        {"a row of one byte", 0, 4, 1},
        {"a column count larger than the row", 1, 0xEA, 17},
        {"an offset table longer than the row", 14, 200, 17},
        {"an offset past the data", 10, 40, 17},
        {"an offset inside the column count", 12, 1, 17},
        {"offsets out of order", 10, 5, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> row = Jet4Row(0x0F);
        row[c.at] = c.value;
        row.resize(c.keep);
        std::vector<TJetField> f;
        EXPECT_THROW(CrackJetRow(row, layout, table, f), EJetDamaged);
    }
}
