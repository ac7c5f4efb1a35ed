// Index keys, proven on the genuine fixtures: for every index of every
// table (system tables too) of every fixture, the key we build from each
// row's values is the key the file stores for that row, byte for byte. Text
// with a character whose sort code is not known is refused, never given a
// guessed key.

#include "Exception.h"
#include "JetFixtureTables.h"
#include "JetFixtures.h"
#include "JetHeader.h"
#include "JetIndexKey.h"
#include "JetIndexPage.h"
#include "JetWrite.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using jetfixture::Path;

TJetVersion VersionOf(const std::string& path)
{
    return jetfixture::ReadBytes(path)[kJetHeaderVersion] == 0 ? TJetVersion::Jet3 : TJetVersion::Jet4;
}

// Every character U+0001 .. U+00FF once, in order, as UTF-8.
std::string Latin1Run()
{
    std::string s;
    for (unsigned c = 1; c < 0x100; ++c) {
        if (c < 0x80) {
            s += char(c);
        } else {
            s += char(0xC0 | c >> 6);
            s += char(0x80 | (c & 0x3F));
        }
    }
    return s;
}

// Stored text keys whose text holds a character without a known code.
constexpr std::size_t kRefusedTexts = 3;

} // namespace

TEST(JetIndexKey, EveryStoredKeyOfEveryFixtureIsBuiltAgain)
{
    std::map<std::uint8_t, int> proven;    // by column type of the index's first column
    std::vector<std::string> refusals;
    bool latin1Proven = false;
    int provenJet4Dates = 0;
    std::size_t entries = 0, misread = 0;
    std::vector<std::string> names = jetfixture::Files();
    names.push_back("keys/testIndexCodesV1997.mdb");
    for (const std::string& name : names) {
        const std::string path = Path(name);
        const TJetVersion version = VersionOf(path);
        TJetFile file(path);
        file.SetLayout(JetLayout(version));
        TJetLibmdb libmdb(path);
        for (const std::uint32_t page : jetfixture::EveryTable(file, libmdb)) {
            const TJetTableDef table = ReadJetTable(file, libmdb, page);
            std::map<std::pair<std::uint32_t, std::uint8_t>, std::vector<TValue>> rows;
            // Values the engine reads with a stand-in, by row and column: Jet 3
            // text with "?" for a byte Windows-1252 leaves undefined, a date
            // with fractions of a second it shows to the second. Their keys
            // cannot be built from what is read.
            std::set<std::pair<std::pair<std::uint32_t, std::uint8_t>, std::size_t>> standIns;
            TJetTableReader reader(file, libmdb, table);
            reader.ForEachRow([&](const std::vector<TJetField>& fields) {
                const std::pair<std::uint32_t, std::uint8_t> at{reader.Place().page, reader.Place().slot};
                std::vector<TValue>& values = rows[at];
                for (std::size_t c = 0; c < fields.size(); ++c) {
                    values.push_back(reader.Value(c, fields[c]));
                    const std::uint8_t type = table.columns[c].type;
                    if (!fields[c].present)
                        continue;
                    if (type == kJetText && version == TJetVersion::Jet3) {
                        const auto undefined = [](std::uint8_t b) {
                            return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
                        };
                        if (std::none_of(fields[c].data.begin(), fields[c].data.end(), undefined))
                            continue;
                    } else if (type == kJetText || type == kJetBool || type == kJetGuid ||
                               !JetIndexKeyTypeRefusal(table.columns[c]).empty() ||
                               EncodeJetValue(table.columns[c], values.back(), version, 0).bytes ==
                                   std::vector<std::uint8_t>(fields[c].data.begin(), fields[c].data.end())) {
                        continue;
                    }
                    standIns.insert({at, c});
                }
            });
            for (std::size_t i = 0; i < table.realIndexes.size(); ++i) {
                const TJetRealIndex& index = table.realIndexes[i];
                const std::string where = name + " table " + std::to_string(page) + " index " + std::to_string(i);
                for (const TJetIndexEntry& entry : ReadJetIndexLeafEntries(file, index.rootPage)) {
                    ++entries;
                    const TJetRowPointer row = JetLeafEntryRow(entry);
                    const auto found = rows.find({row.page, row.row});
                    ASSERT_NE(found, rows.end()) << where;
                    const std::vector<std::uint8_t> stored(entry.begin(), entry.end() - 4);
                    bool readExactly = true;
                    for (const std::uint16_t n : index.columns)
                        for (std::size_t c = 0; c < table.columns.size(); ++c)
                            if (table.columns[c].number == n && standIns.count({found->first, c}))
                                readExactly = false;
                    if (!readExactly) {
                        ++misread;
                        continue;
                    }
                    try {
                        EXPECT_EQ(JetIndexKey(table, index, found->second, version), stored) << where;
                        for (const std::uint16_t n : index.columns)
                            for (std::size_t c = 0; c < table.columns.size(); ++c)
                                if (table.columns[c].number == n) {
                                    ++proven[table.columns[c].type];
                                    if (table.columns[c].type == kJetDateTime && version == TJetVersion::Jet4)
                                        ++provenJet4Dates;
                                    if (found->second[c] == TValue::Text(Latin1Run()))
                                        latin1Proven = true;
                                }
                    } catch (const EDatabaseError& e) {
                        refusals.push_back(e.Message());
                    }
                }
            }
        }
    }
    EXPECT_GT(entries, 1000u);
    EXPECT_GT(proven[kJetLong], 1000);
    EXPECT_GT(proven[kJetText], 100);
    // testIndexCodesV1997.mdb holds an index on a column of each of these
    // types, ascending and descending, with NULLs, extremes and signs; the
    // Jet 4 date keys of fixedTextTestV2003.mdb agree with them.
    for (const std::uint8_t type : {kJetBool, kJetByte, kJetInt, kJetMoney, kJetFloat, kJetDouble, kJetDateTime,
                                    kJetGuid})
        EXPECT_GE(proven[type], 10) << "type " << int(type);
    EXPECT_GE(provenJet4Dates, 2);
    // The value that holds every character up to U+00FF gets its stored key:
    // the whole Jet 4 table is confirmed by it.
    EXPECT_TRUE(latin1Proven);
    // Only texts with a character whose code is not known are refused, each
    // naming it: the Greek, Cyrillic and CJK texts of testUnicodeCompV2003.mdb.
    for (const std::string& r : refusals)
        EXPECT_NE(r.find("the place of the character "), std::string::npos) << r;
    EXPECT_EQ(refusals.size(), kRefusedTexts);
    // Five characters of Windows-1252 are undefined, and a few dates hold
    // fractions of a second: testIndexCodesV1997.mdb holds a few of each.
    EXPECT_LT(misread, 100u);
}

TEST(JetIndexKey, TextWithoutAKnownKeyIsRefusedNamingTheColumnAndTheCharacter)
{
    TJetTableDef table;
    TJetColumn column;
    column.name = "Name";
    column.type = kJetText;
    column.length = 100;
    table.columns = {column};
    TJetRealIndex index;
    index.columns = {0};
    index.descending = {false};
    const struct {
        TJetVersion version;
        std::string text;
        std::string refusal; // empty: a key is built
    } cases[] = {
        {TJetVersion::Jet4, "Ford Mustang", ""},
        {TJetVersion::Jet4, "Citro\xC3\xABn", ""},
        {TJetVersion::Jet4, "\xD0\x96uk", "the character '\xD0\x96' (U+0416)"},
        {TJetVersion::Jet4, "", "an empty text"},
        {TJetVersion::Jet4, "Fiat ", "ends in a space"},
        {TJetVersion::Jet3, "Tabl1", ""},
        {TJetVersion::Jet3, "Zeta 9, O'Neil & Co. \xE2\x82\xAC", ""},
        {TJetVersion::Jet3, "Aa-\xC3\xA9a", ""},
        {TJetVersion::Jet3, "Jos\xC3\xA9", "the character 'J' (U+004A)"},
        // Whether "M" takes a place among the accents is not known.
        {TJetVersion::Jet3, "M\xC3\xBCller", "the character 'M' (U+004D)"},
        {TJetVersion::Jet3, "\xD0\x96uk", "the character '\xD0\x96' (U+0416)"},
    };
    for (const auto& c : cases) {
        try {
            const std::vector<std::uint8_t> key = JetIndexKey(table, index, {TValue::Text(c.text)}, c.version);
            EXPECT_TRUE(c.refusal.empty()) << c.text;
            EXPECT_EQ(key.front(), 0x7F);
        } catch (const EDatabaseError& e) {
            EXPECT_NE(e.Message().find("'Name'"), std::string::npos) << e.Message();
            EXPECT_NE(e.Message().find(c.refusal), std::string::npos) << c.text << ": " << e.Message();
            EXPECT_FALSE(c.refusal.empty()) << c.text << ": " << e.Message();
        }
    }
    // Case does not count: "FORD" and "ford" have one key.
    EXPECT_EQ(JetIndexKey(table, index, {TValue::Text("FORD")}, TJetVersion::Jet4),
              JetIndexKey(table, index, {TValue::Text("ford")}, TJetVersion::Jet4));
}

// A column is writable only when every column of every index that covers
// it has a key encoding: a Long Integer indexed together with a Binary
// column is read-only, and says why.
TEST(JetIndexKey, AColumnIndexedWithAColumnWithoutKeysIsReadOnly)
{
    TJetTableDef table;
    TJetColumn id, kind, name;
    id.name = "Id";
    id.type = kJetLong;
    id.number = 0;
    id.flags = 0x01;
    id.length = 4;
    kind.name = "Kind";
    kind.type = kJetBinary;
    kind.number = 1;
    kind.length = 16;
    kind.fixedOffset = 4;
    name.name = "Name";
    name.type = kJetText;
    name.number = 2;
    table.columns = {id, kind, name};
    TJetRealIndex both, text;
    both.columns = {0, 1};
    text.columns = {2};
    table.realIndexes = {both, text};
    EXPECT_EQ(JetColumnRefusal(table, 0),
              "an index covers it and 'Kind', and index keys of its type cannot be written yet");
    EXPECT_EQ(JetColumnRefusal(table, 1), "an index covers it, and index keys of its type cannot be written yet");
    EXPECT_EQ(JetColumnRefusal(table, 2), "");
}
