// Which columns the file fills in itself. Only two column types get an
// automatic value: a Long Integer counter (flag 0x04) and a replication ID
// (GUID, flag 0x40). Genuine files also carry 0x40 on text, date, currency
// and integer columns (flag bytes 0x42 and 0x43); those are ordinary
// columns, shown and written like any other.

#include "Exception.h"
#include "JetPageCommit.h"
#include "JetCatalog.h"
#include "JetCheck.h"
#include "JetColumnFlags.h"
#include "JetFixtureTables.h"
#include "JetFixtures.h"
#include "JetStorage.h"
#include "JetTableReader.h"

#include <set>

namespace {

using jetfixture::Path;

class JetAutomaticColumnTest : public ::testing::Test
{
};

} // namespace

// Every column of every table of every fixture (system tables too): ours is
// automatic exactly when libmdb sets its counter flag on a Long Integer or
// its GUID flag on a replication ID. The user tables' automatic columns are
// the ones the fixtures' README names.
TEST_F(JetAutomaticColumnTest, EveryFixtureColumnMarkedAutomaticIsOneLibmdbCallsAutomatic)
{
    std::set<std::string> userAutomatic;
    int automatic = 0, columns = 0;
    for (const std::string& name : jetfixture::Files()) {
        SCOPED_TRACE(name);
        const std::string path = Path(name);
        TJetFile file(path);
        file.SetLayout(JetLayout(jetfixture::ReadBytes(path)[0x14] == 0 ? TJetVersion::Jet3 : TJetVersion::Jet4));
        TJetLibmdb libmdb(path);
        for (const std::uint32_t page : jetfixture::EveryTable(file, libmdb)) {
            const TJetTableDef table = ReadJetTable(file, libmdb, page);
            const std::vector<TJetLibmdb::TColumnName> theirs = libmdb.ReadColumns(page);
            for (const TJetColumn& c : table.columns) {
                ++columns;
                for (const TJetLibmdb::TColumnName& t : theirs)
                    if (t.number == c.number) {
                        const bool theirAutomatic = (t.longAuto && t.type == kJetLong) || (t.uuidAuto && t.type == kJetGuid);
                        EXPECT_EQ(c.IsAutomatic(), theirAutomatic) << "page " << page << ", column " << c.name;
                    }
                automatic += c.IsAutomatic();
            }
        }
        auto engine = OpenJetStorage(path);
        for (const std::string& table : ListJetTables(path))
            for (const TColumnInfo& c : engine->OpenTable(table).columns)
                if (c.autoIncrement)
                    userAutomatic.insert(name + " " + table + "." + c.name);
    }
    EXPECT_GT(columns, 1000);
    EXPECT_GE(automatic, 40); // the user tables' six and the system tables' counters
    EXPECT_EQ(userAutomatic, (std::set<std::string>{
                                 "charsetGBK.mdb table1.ID", "testUnicodeCompV2003.mdb Table.ID",
                                 "testV1997.mdb Table3.a", "testV1997.mdb Table4.data",
                                 "testV2003.mdb Table3.a", "testV2003.mdb Table4.data"}));
}

// Copies of fixtures with the 0x40 flag set on a text, an integer, a date
// and a currency column (flag bytes 0x42 and 0x43, as in genuine files):
// libmdb reports the flag, yet the column is no AutoNumber, can be edited,
// and the value written reads back; the checker finds what it found before.
TEST_F(JetAutomaticColumnTest, TheGuidFlagOnColumnsOfOtherTypesLocksNothing)
{
    struct Case {
        const char* fixture;
        const char* table;
        const char* column;
        std::uint8_t flags; // the flag byte of the altered copy
        TValue value;
    };
    const Case cases[] = {
        {"delTestV2003.mdb", "Table", "b", 0x42, TValue::Text("a ship name")},
        {"testV2003.mdb", "Table1", "D", 0x43, TValue::Integer(-1234)},
        {"testV2003.mdb", "Table1", "G", 0x43, TValue::Text("1960-05-04 00:00:00")},
        {"testV2003.mdb", "Table1", "H", 0x43, TValue::Text("12.5000")},
        {"testV1997.mdb", "Table1", "H", 0x43, TValue::Text("-7.2500")},
    };
    jetfixture::TScratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.column);
        const std::string path = scratch.Path("cars.mdb");
        ASSERT_EQ(jetfixture::CopySettingColumnFlags(c.fixture, path, c.table, c.column, 0x40), c.flags);
        {
            TJetLibmdb libmdb(path);
            TJetFile file(path);
            file.SetLayout(JetLayout(jetfixture::ReadBytes(path)[0x14] == 0 ? TJetVersion::Jet3 : TJetVersion::Jet4));
            bool flagged = false;
            for (const TJetCatalogTable& t : ReadJetCatalog(file, libmdb))
                if (t.name == c.table)
                    for (const TJetLibmdb::TColumnName& n : libmdb.ReadColumns(t.page))
                        flagged |= n.name == c.column && n.uuidAuto;
            EXPECT_TRUE(flagged) << "libmdb does not see the flag";
        }

        auto engine = OpenJetStorage(path);
        const TTableSchema schema = engine->OpenTable(c.table);
        const std::size_t column = ColumnIndex(schema, c.column);
        EXPECT_FALSE(schema.columns[column].autoIncrement);
        EXPECT_FALSE(schema.columns[column].readOnly);
        TRowStore rows;
        engine->ReadAll(rows);
        ASSERT_GE(rows.RowCount(), 1u);
        std::vector<TValue> after = rows.GetRow(0);
        after[column] = c.value;
        try {
            engine->Update(rows.Key(0), rows.GetRow(0), after);
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << e.Message();
            continue;
        }
        TRowStore again;
        auto fresh = OpenJetStorage(path);
        fresh->OpenTable(c.table);
        fresh->ReadAll(again);
        ASSERT_EQ(again.RowCount(), rows.RowCount());
        const TValue got = again.Get(0, column);
        if (c.value.Kind() == TValueKind::Float)
            EXPECT_TRUE(got.Kind() == TValueKind::Float && got.AsFloat() == c.value.AsFloat());
        else
            EXPECT_EQ(got, c.value);
        EXPECT_EQ(JetProblemTexts(path), JetProblemTexts(Path(c.fixture)));
    }
}
