// Reading in slices: one snapshot for the whole read, which never holds up
// another program's writes nor the engine's own, and a read ended early
// that leaves the engine ready for the next.

#include "PgStorage.h"
#include "PgTestSupport.h"

#include <gtest/gtest.h>

namespace {

using pgtest::TSql;

std::string Names(const TRowStore& rows)
{
    std::string joined;
    for (std::size_t row = 0; row < rows.RowCount(); ++row)
        joined += (joined.empty() ? "" : "|") + std::string(rows.Bytes(row, 1));
    return joined;
}

class PgReadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sql_.Exec("DROP TABLE IF EXISTS \"Many\"; CREATE TABLE \"Many\" (id integer PRIMARY KEY, name text); "
                  "INSERT INTO \"Many\" SELECT i, 'n' || i FROM generate_series(1, 10) i");
    }
    TSql sql_;
};

TEST_F(PgReadTest, ASliceReadShowsOneSnapshotAndHoldsNoWriterUp)
{
    auto engine = OpenPgStorage(pgtest::Uri());
    engine->OpenTable("Many");
    TRowStore rows;
    engine->BeginRead(rows);
    EXPECT_FALSE(engine->ReadSlice(rows, 3));
    EXPECT_EQ(rows.RowCount(), 3u);
    EXPECT_TRUE(engine->Reading());
    // Another program writes meanwhile, without waiting for the read.
    sql_.Exec("UPDATE \"Many\" SET name = 'changed' WHERE id = 8; DELETE FROM \"Many\" WHERE id = 9; "
              "INSERT INTO \"Many\" VALUES (11, 'n11')");
    // So does the engine itself, on a row it has read.
    std::vector<TValue> changed = rows.GetRow(0);
    changed[1] = TValue::Text("first");
    rows.SetRow(0, engine->Update(rows.Key(0), rows.GetRow(0), changed));
    EXPECT_EQ(sql_.Value("SELECT name FROM \"Many\" WHERE id = 1"), "first");
    // The rest of the read is the table as it was when the read began.
    EXPECT_TRUE(engine->ReadSlice(rows, 100));
    EXPECT_FALSE(engine->Reading());
    EXPECT_EQ(Names(rows), "first|n2|n3|n4|n5|n6|n7|n8|n9|n10");
    // A read ended early, then a new one: the table as it is now.
    engine->BeginRead(rows);
    EXPECT_FALSE(engine->ReadSlice(rows, 2));
    engine->EndRead();
    EXPECT_FALSE(engine->Reading());
    engine->ReadAll(rows);
    EXPECT_EQ(Names(rows), "first|n2|n3|n4|n5|n6|n7|changed|n10|n11");
    // Rows read by the new read are written by their new keys.
    changed = rows.GetRow(7);
    changed[1] = TValue::Text("eight");
    engine->Update(rows.Key(7), rows.GetRow(7), changed);
    EXPECT_EQ(sql_.Value("SELECT name FROM \"Many\" WHERE id = 8"), "eight");
}

} // namespace
