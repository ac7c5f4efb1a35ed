// Two engines on one Access file, as two programs (or two windows) would
// have it open: every write renames a new file over the path, and the other
// engine reads and writes that new file when it holds the same table,
// refusing only a record that the first one changed. A file with another
// design, or no Access file at all, is not followed: the old values are
// read on and writes are refused as into a replaced file.

#include "Exception.h"
#include "JetCheck.h"
#include "JetColumnFlags.h"
#include "JetFixtureTables.h"
#include "JetFixtures.h"
#include "JetPageCommit.h"
#include "JetStorage.h"

#include <cstdio>
#include <functional>

namespace {

using jetfixture::Path;

// Row `row` of `o` as read, with `column` set to `value`.
std::vector<TValue> With(const jetfixture::TOpenedTable& o, std::size_t row, const char* column, const TValue& value)
{
    std::vector<TValue> values = o.rows.GetRow(row);
    values[ColumnIndex(o.schema, column)] = value;
    return values;
}

} // namespace

TEST(JetOtherWriter, RefreshReadsTheNewFileAndOnlyAChangedRecordIsAConflict)
{
    for (const char* fixture : {"testV2003.mdb", "testV1997.mdb"}) {
        SCOPED_TRACE(fixture);
        jetfixture::TScratch scratch;
        const std::string path = scratch.Path("cars.mdb");
        jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path(fixture)));
        jetfixture::TOpenedTable a = jetfixture::OpenTableRead(path, "Table1"), b = jetfixture::OpenTableRead(path, "Table1");
        ASSERT_EQ(a.rows.RowCount(), 2u);
        const std::size_t d = ColumnIndex(a.schema, "D"), e = ColumnIndex(a.schema, "E");

        a.engine->Update(a.rows.Key(0), a.rows.GetRow(0), With(a, 0, "E", TValue::Integer(11)));
        // b still holds the values read before a's write: the other record
        // is unchanged and is written, the one a changed is refused.
        b.engine->Update(b.rows.Key(1), b.rows.GetRow(1), With(b, 1, "D", TValue::Integer(22)));
        EXPECT_THROW(b.engine->Update(b.rows.Key(0), b.rows.GetRow(0), With(b, 0, "E", TValue::Integer(33))),
                     EUpdateConflict);
        EXPECT_THROW(a.engine->Update(a.rows.Key(1), a.rows.GetRow(1), With(a, 1, "E", TValue::Integer(44))),
                     EUpdateConflict);

        // A refresh reads both writes; a post from what it read goes through.
        TRowStore refreshed;
        a.engine->ReadAll(refreshed);
        EXPECT_EQ(refreshed.Get(0, e), TValue::Integer(11));
        EXPECT_EQ(refreshed.Get(1, d), TValue::Integer(22));
        std::vector<TValue> next = refreshed.GetRow(1);
        next[e] = TValue::Integer(44);
        a.engine->Update(refreshed.Key(1), refreshed.GetRow(1), next);

        const jetfixture::TOpenedTable fresh = jetfixture::OpenTableRead(path, "Table1");
        EXPECT_EQ(fresh.rows.Get(0, e), TValue::Integer(11));
        EXPECT_EQ(fresh.rows.Get(1, d), TValue::Integer(22));
        EXPECT_EQ(fresh.rows.Get(1, e), TValue::Integer(44));
        EXPECT_EQ(fresh.rows.Get(0, d), a.rows.Get(0, d));
        EXPECT_EQ(JetProblemTexts(path), JetProblemTexts(Path(fixture)));
    }
}

TEST(JetOtherWriter, AnotherFileUnderTheNameIsNotFollowed)
{
    struct TCase {
        const char* name;
        std::function<void(const std::string& to)> make; // writes the file that takes the name
    };
    const TCase cases[] = {
        {"a table of the same name with other columns",
         [](const std::string& to) { jetfixture::WriteBytes(to, jetfixture::ReadBytes(Path("compIndexTestV2003.mdb"))); }},
        {"the same table with other column flags",
         [](const std::string& to) { ASSERT_NE(jetfixture::CopySettingColumnFlags("testV2003.mdb", to, "Table1", "D", 0x40), 0); }},
        {"the same table under another name",
         [](const std::string& to) { ASSERT_TRUE(jetfixture::CopyRenamingTable("testV2003.mdb", to, "Table1", "Cars_1")); }},
        {"no Access file", [](const std::string& to) { jetfixture::WriteBytes(to, std::string(8192, 'x')); }},
        {"an Access 97 file with the same table",
         [](const std::string& to) { jetfixture::WriteBytes(to, jetfixture::ReadBytes(Path("testV1997.mdb"))); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        jetfixture::TScratch scratch;
        const std::string path = scratch.Path("cars.mdb"), other = scratch.Path("other.mdb");
        jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path("testV2003.mdb")));
        jetfixture::TOpenedTable a = jetfixture::OpenTableRead(path, "Table1");
        c.make(other);
        ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
        const std::string replaced = jetfixture::ReadBytes(path);

        TRowStore again;
        a.engine->ReadAll(again); // the old file's rows, as read before
        ASSERT_EQ(again.RowCount(), a.rows.RowCount());
        for (std::size_t r = 0; r < again.RowCount(); ++r)
            EXPECT_EQ(again.GetRow(r), a.rows.GetRow(r));
        try {
            a.engine->Update(a.rows.Key(0), a.rows.GetRow(0), With(a, 0, "E", TValue::Integer(11)));
            ADD_FAILURE() << "written";
        } catch (const EDatabaseError& e) {
            EXPECT_NE(e.Message().find("deleted, moved or replaced"), std::string::npos) << e.Message();
        }
        EXPECT_TRUE(jetfixture::ReadBytes(path) == replaced);
    }
}
