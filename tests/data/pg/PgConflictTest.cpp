// Two programs editing one table: the second to change or delete a record
// the first changed meanwhile is refused with the conflict text, and nothing
// it sent is written; a record nobody else changed is never refused, also
// after the engine's own earlier writes. Tables with a primary key, and
// without one (rows found by ctid).

#include "PgStorage.h"
#include "PgTestSupport.h"

#include <gtest/gtest.h>

namespace {

using pgtest::TSql;

struct TEngine {
    std::unique_ptr<TStorageEngine> engine = OpenPgStorage(pgtest::Uri());
    TRowStore rows;
    explicit TEngine(const std::string& table)
    {
        engine->OpenTable(table);
        engine->ReadAll(rows);
    }
    // Row `row`'s value in column `column` set to `value`, as a post does.
    void Set(std::size_t row, std::size_t column, const TValue& value)
    {
        std::vector<TValue> changed = rows.GetRow(row);
        changed[column] = value;
        rows.SetRow(row, engine->Update(rows.Key(row), rows.GetRow(row), changed));
    }
    // The row of the record `id` (a full read of a table without a key
    // gives its rows in the table's order, which updates change).
    std::size_t Index(std::int64_t id) const
    {
        for (std::size_t row = 0; row < rows.RowCount(); ++row)
            if (rows.Integer(row, 0) == id)
                return row;
        ADD_FAILURE() << "no record " << id;
        return 0;
    }
    // Reads a record again as the dataset does: alone, or, when the
    // engine cannot find it alone, with every other.
    void Reread(std::size_t row)
    {
        std::vector<TValue> values;
        try {
            ASSERT_TRUE(engine->ReadRow(rows.Key(row), values));
            rows.SetRow(row, values);
        } catch (const EDatabaseError&) {
            engine->ReadAll(rows);
        }
    }
};

class PgConflictTest : public ::testing::TestWithParam<const char*>
{
protected:
    void SetUp() override
    {
        sql_.Exec(std::string("DROP TABLE IF EXISTS \"Pair\"; CREATE TABLE \"Pair\" (") + GetParam() +
                  "id integer, name text, price numeric(10,2)); "
                  "INSERT INTO \"Pair\" VALUES (1, 'one', 1), (2, 'two', 2), (3, 'three', 3)");
    }
    std::string Row(int id)
    {
        return sql_.Value("SELECT name || '|' || price FROM \"Pair\" WHERE id = " + std::to_string(id));
    }
    TSql sql_;
};

TEST_P(PgConflictTest, TheSecondEditOfARecordIsRefusedAndNothingOfItWritten)
{
    TEngine a("Pair"), b("Pair");
    a.Set(0, 1, TValue::Text("one by a"));
    try {
        b.Set(0, 2, TValue::Text("9.5"));
        FAIL() << "not refused";
    } catch (const EUpdateConflict& e) {
        EXPECT_EQ(e.Message(), kRowConflictMessage);
    }
    EXPECT_EQ(Row(1), "one by a|1.00");
    // Read again, the record takes b's change.
    b.Reread(0);
    const std::size_t one = b.Index(1);
    EXPECT_EQ(b.rows.Bytes(one, 1), "one by a");
    b.Set(one, 2, TValue::Text("9.5"));
    EXPECT_EQ(Row(1), "one by a|9.50");
    // a's copy is now stale in turn.
    EXPECT_THROW(a.Set(0, 1, TValue::Text("again")), EUpdateConflict);
    EXPECT_EQ(Row(1), "one by a|9.50");
}

TEST_P(PgConflictTest, RecordsNobodyElseChangedAreNeverRefused)
{
    TEngine a("Pair"), b("Pair");
    a.Set(0, 1, TValue::Text("a1"));
    // b edits other records, and a keeps editing its own, one post after the other.
    b.Set(1, 1, TValue::Text("b2"));
    b.Set(1, 2, TValue::Text("22"));
    a.Set(0, 2, TValue::Text("11"));
    a.Set(0, 1, TValue::Text("a1 again"));
    a.Set(2, 1, TValue::Text("a3"));
    EXPECT_EQ(Row(1), "a1 again|11.00");
    EXPECT_EQ(Row(2), "b2|22.00");
    EXPECT_EQ(Row(3), "a3|3.00");
}

TEST_P(PgConflictTest, DeletingAChangedRecordIsRefusedAndAGoneOneConflicts)
{
    TEngine a("Pair"), b("Pair");
    a.Set(2, 1, TValue::Text("kept"));
    EXPECT_THROW(b.engine->Delete(b.rows.Key(2), b.rows.GetRow(2)), EUpdateConflict);
    EXPECT_EQ(Row(3), "kept|3.00");
    a.engine->Delete(a.rows.Key(1), a.rows.GetRow(1));
    EXPECT_EQ(sql_.Value("SELECT count(*) FROM \"Pair\" WHERE id = 2"), "0");
    EXPECT_THROW(b.Set(1, 1, TValue::Text("late")), EUpdateConflict);
    // Gone: by its key the engine knows; by its ctid it cannot tell a row
    // gone from one another program changed, and asks for a full read.
    std::vector<TValue> values;
    if (std::string(GetParam()).find("PRIMARY") != std::string::npos)
        EXPECT_FALSE(b.engine->ReadRow(b.rows.Key(1), values));
    else
        EXPECT_THROW(b.engine->ReadRow(b.rows.Key(1), values), EDatabaseError);
    EXPECT_EQ(sql_.Value("SELECT count(*) FROM \"Pair\""), "2");
}

INSTANTIATE_TEST_SUITE_P(Keys, PgConflictTest,
                         ::testing::Values("PRIMARY KEY (id), UNIQUE (id), ", "UNIQUE (id), "),
                         [](const auto& info) { return info.index == 0 ? "PrimaryKey" : "Ctid"; });

} // namespace
