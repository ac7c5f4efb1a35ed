// What the checker accepts because Access and other readers do: an index
// that ignores NULLs may hold no entry for a row whose key is NULL. A row
// without an entry is still damage in an index that keeps NULLs, and in
// any index when its key is not NULL.
//
// The row without an entry is made on a copy of a fixture with the engine:
// the row's key is set, then the row is deleted, which removes its entry;
// the index pages after the delete then go into the file as it was before.

#include "Exception.h"
#include "JetCheck.h"
#include "JetFixtureTables.h"
#include "JetFixtures.h"

namespace {

using jetfixture::Path;

constexpr std::size_t kPage = 4096;

std::uint32_t U32(const std::string& b, std::size_t at)
{
    return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(b[at + 2])) << 16 | std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

// A copy of compIndexTestV2003.mdb whose row 100 of Table1 (with
// CD_AGENTE set to `key`) is live but has no entry in the table's one
// index; `ignoreNulls` sets that index's flag 0x02.
std::string RowWithoutEntry(const jetfixture::TScratch& scratch, const TValue& key, bool ignoreNulls)
{
    const std::string path = scratch.Path("cars.mdb");
    jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path("compIndexTestV2003.mdb")));
    std::uint32_t tdef = 0;
    {
        jetfixture::TOpenedTable o = jetfixture::OpenTableRead(path, "Table1");
        std::vector<TValue> after = o.rows.GetRow(100);
        after[ColumnIndex(o.schema, "CD_AGENTE")] = key;
        after = o.engine->Update(o.rows.Key(100), o.rows.GetRow(100), after);
        std::string bytes = jetfixture::ReadBytes(path);
        o.engine->Delete(o.rows.Key(100), after);
        const std::string deleted = jetfixture::ReadBytes(path);
        // The file with the row, but the index pages as the delete left them.
        int taken = 0;
        for (std::size_t p = 1; (p + 1) * kPage <= bytes.size() && (p + 1) * kPage <= deleted.size(); ++p) {
            const char type = deleted[p * kPage];
            if ((type == 0x03 || type == 0x04) && bytes.compare(p * kPage, kPage, deleted, p * kPage, kPage) != 0) {
                bytes.replace(p * kPage, kPage, deleted, p * kPage, kPage);
                ++taken;
            }
            if (deleted[p * kPage] == 0x01 && bytes.compare(p * kPage, kPage, deleted, p * kPage, kPage) != 0)
                tdef = U32(bytes, p * kPage + 4);
        }
        EXPECT_EQ(taken, 1);
        jetfixture::WriteBytes(path, bytes);
    }
    if (ignoreNulls) {
        // The index's entry in the definition: its map pointer and root page,
        // four bytes, then its flags.
        TJetFile file(path);
        file.SetLayout(JetLayout(TJetVersion::Jet4));
        TJetLibmdb libmdb(path);
        const TJetTableDef def = ReadJetTable(file, libmdb, tdef);
        EXPECT_EQ(def.realIndexes.size(), 1u);
        std::string bytes = jetfixture::ReadBytes(path);
        const std::string page = bytes.substr(tdef * kPage, kPage);
        int set = 0;
        for (std::size_t at = 0; at + 13 <= page.size(); ++at)
            if (U32(page, at) == def.realIndexes.front().usageMap && U32(page, at + 4) == def.realIndexes.front().rootPage) {
                bytes[tdef * kPage + at + 12] = char(std::uint8_t(bytes[tdef * kPage + at + 12]) | 0x02);
                ++set;
            }
        EXPECT_EQ(set, 1);
        jetfixture::WriteBytes(path, bytes);
    }
    return path;
}

} // namespace

TEST(JetCheckAccepts, AnIndexThatIgnoresNullsWithoutEntriesForNullKeys)
{
    struct TCase {
        const char* name;
        TValue key;
        bool ignoreNulls;
        bool reported; // "has no entry for the row"
    };
    const TCase cases[] = {
        {"NULL key, index ignores NULLs", TValue(), true, false},
        {"NULL key, index keeps NULLs", TValue(), false, true},
        {"a key, index ignores NULLs", TValue::Integer(123456), true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        jetfixture::TScratch scratch;
        const std::string path = RowWithoutEntry(scratch, c.key, c.ignoreNulls);
        std::vector<std::string> texts;
        for (const TJetProblem& p : CheckJetFile(path))
            texts.push_back(p.Text());
        if (c.reported) {
            ASSERT_EQ(texts.size(), 1u);
            EXPECT_NE(texts.front().find("has no entry for the row in slot"), std::string::npos) << texts.front();
        } else {
            EXPECT_EQ(texts, std::vector<std::string>());
        }
    }
}
