// Edits of indexed columns on copies of the genuine fixtures: the row's
// entry leaves its old place in every index that covers the column and
// takes its new one, splitting a full leaf into a new page where it must.
// After every edit the checker finds what it found on the fixture, a second
// engine reads the new value, and every index of the table holds exactly
// the keys of the table's rows, in order (rebuilt from the rows' values, so
// a wrong or stale entry is found even where the checker's order and
// one-to-one checks pass).

#include "JetCheck.h"
#include "JetIndexCheck.h"
#include "JetPageCommit.h"
#include "JetStorage.h"

namespace {

using jetfixture::IndexMismatches;
using jetfixture::Path;
using jetfixture::VersionOf;

// The number of leaves under the root of the table's first index.
std::size_t LeafCount(const std::string& path, const std::string& tableName)
{
    const TJetVersion version = VersionOf(path);
    TJetFile file(path);
    file.SetLayout(JetLayout(version));
    TJetLibmdb libmdb(path);
    for (const TJetCatalogTable& t : ReadJetCatalog(file, libmdb))
        if (t.name == tableName) {
            const TJetTableDef table = ReadJetTable(file, libmdb, t.page);
            std::vector<std::uint8_t> bytes;
            file.ReadPage(table.realIndexes.front().rootPage, bytes);
            const TJetIndexPage root = ReadJetIndexPage(bytes, file.Layout(), table.realIndexes.front().rootPage);
            return root.IsLeaf() ? 1 : root.entries.size() + (root.tail != 0 ? 1 : 0);
        }
    ADD_FAILURE() << "no table " << tableName;
    return 0;
}

std::size_t RowWhere(const TRowStore& rows, std::size_t column, const TValue& value)
{
    for (std::size_t r = 0; r < rows.RowCount(); ++r)
        if (rows.Get(r, column) == value)
            return r;
    ADD_FAILURE() << "no row holds the value";
    return 0;
}

} // namespace

TEST(JetIndexWrite, EditsOfIndexedColumnsMoveTheirEntriesInEveryIndex)
{
    struct TCase {
        const char* name;
        const char* fixture;
        const char* table;
        const char* column;
        TValue from;      // the row whose `column` holds this
        TValue to;
        bool splits;      // a full leaf must split: one leaf more under the root
    };
    const TCase cases[] = {
        {"Jet 4 primary key text", "testV2003.mdb", "Table1", "A", TValue::Text("abcdefg"),
         TValue::Text("Citro\xC3\xABn DS"), false},
        {"Jet 4 text that sorts first", "testV2003.mdb", "Table1", "B", TValue::Text("hijklmnop"),
         TValue::Text("#1 Ford"), false},
        {"Jet 4 text with characters the order ignores", "testUnicodeCompV2003.mdb", "Table", "Unicode",
         TValue::Text("only ascii chars"), TValue::Text("O'Neil-Smith\tcar"), false},
        {"Jet 3 primary key text", "testV1997.mdb", "Table1", "A", TValue::Text("abcdefg"),
         TValue::Text("Tramp"), false},
        {"Jet 4 descending Long Integer into a full leaf", "compIndexTestV2003.mdb", "Table1", "CD_AGENTE",
         TValue::Integer(4700), TValue::Integer(20000000), true},
        {"Jet 3 descending Long Integer into a full leaf", "compIndexTestV1997.mdb", "Table1", "CD_AGENTE",
         TValue::Integer(19), TValue::Integer(4000), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        jetfixture::TScratch scratch;
        const std::string path = scratch.Path(c.fixture);
        jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path(c.fixture)));
        const std::vector<std::string> problemsBefore = JetProblemTexts(path);
        const std::size_t leavesBefore = LeafCount(path, c.table);
        ASSERT_TRUE(IndexMismatches(path).empty());

        auto engine = OpenJetStorage(path);
        const TTableSchema schema = engine->OpenTable(c.table);
        const std::size_t column = ColumnIndex(schema, c.column);
        ASSERT_FALSE(schema.columns[column].readOnly);
        TRowStore rows;
        engine->ReadAll(rows);
        const std::size_t row = RowWhere(rows, column, c.from);
        std::vector<TValue> after = rows.GetRow(row);
        after[column] = c.to;
        engine->Update(rows.Key(row), rows.GetRow(row), after);

        auto second = OpenJetStorage(path);
        second->OpenTable(c.table);
        TRowStore back;
        second->ReadAll(back);
        EXPECT_EQ(back.RowCount(), rows.RowCount());
        EXPECT_EQ(back.Get(RowWhere(back, column, c.to), column), c.to);
        EXPECT_EQ(JetProblemTexts(path), problemsBefore);
        EXPECT_EQ(IndexMismatches(path), std::vector<std::string>());
        EXPECT_EQ(LeafCount(path, c.table), leavesBefore + (c.splits ? 1 : 0));
    }
}

// Edits back and forth: entries move out of the leaf they split into and
// back, and the tree stays sound after each step.
TEST(JetIndexWrite, RepeatedEditsKeepTheTreeSound)
{
    jetfixture::TScratch scratch;
    const std::string path = scratch.Path("compIndexTestV2003.mdb");
    jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path("compIndexTestV2003.mdb")));
    const std::vector<std::string> problemsBefore = JetProblemTexts(path);
    const std::int64_t values[] = {20000000, 4700, -5, 30000000, 4700};
    for (const std::int64_t v : values) {
        SCOPED_TRACE(v);
        auto engine = OpenJetStorage(path);
        const TTableSchema schema = engine->OpenTable("Table1");
        const std::size_t column = ColumnIndex(schema, "CD_AGENTE");
        TRowStore rows;
        engine->ReadAll(rows);
        const std::size_t row = 7;
        std::vector<TValue> after = rows.GetRow(row);
        after[column] = TValue::Integer(v);
        engine->Update(rows.Key(row), rows.GetRow(row), after);
        EXPECT_EQ(JetProblemTexts(path), problemsBefore);
        EXPECT_EQ(IndexMismatches(path), std::vector<std::string>());
    }
}

// A record whose present value has no known key cannot have its entry
// found and moved: the edit is refused for that reason, naming the column
// and the character, and the file stays as it was.
TEST(JetIndexWrite, ARecordWhosePresentKeyIsUnknownIsRefusedForThat)
{
    jetfixture::TScratch scratch;
    const std::string path = scratch.Path("cars.mdb");
    const std::string original = jetfixture::ReadBytes(Path("testUnicodeCompV2003.mdb"));
    jetfixture::WriteBytes(path, original);
    auto engine = OpenJetStorage(path);
    const TTableSchema schema = engine->OpenTable("Table");
    const std::size_t column = ColumnIndex(schema, "Unicode");
    TRowStore rows;
    engine->ReadAll(rows);
    const std::size_t row = RowWhere(rows, column, TValue::Text("\xD0\x9C\xD0\xB8\xD1\x80")); // Cyrillic "Mir"
    std::vector<TValue> after = rows.GetRow(row);
    after[column] = TValue::Text("Mir");
    std::string message;
    try {
        engine->Update(rows.Key(row), rows.GetRow(row), after);
    } catch (const EDatabaseError& e) {
        message = e.Message();
    }
    EXPECT_NE(message.find("The record's present value for 'Unicode' has no index key here"), std::string::npos)
        << message;
    EXPECT_NE(message.find("(U+041C)"), std::string::npos) << message;
    EXPECT_TRUE(jetfixture::ReadBytes(path) == original);
}
