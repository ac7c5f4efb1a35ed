// Reading and writing rows with the SQLite engine, checked through a second
// connection: storage classes kept, inserts, updates and deletes that reach
// the file, optimistic conflicts, and refused values that write nothing.

#include "SqliteStorage.h"
#include "SqliteTestSupport.h"

#include "Exception.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Columns: 0 ID, 1 Brand, 2 Country, 3 Price, 4 HorsePower, 5 Notes, 6 Photo.
constexpr const char* kCarsTable = R"(
CREATE TABLE Cars (
  ID INTEGER PRIMARY KEY,
  Brand VARCHAR(20) NOT NULL COLLATE NOCASE,
  Country VARCHAR(30) NOT NULL DEFAULT 'Germany',
  Price CURRENCY CONSTRAINT PositivePrice CHECK (Price >= 0),
  HorsePower INTEGER,
  Notes MEMO,
  Photo BLOB,
  UNIQUE (Brand, Country));
INSERT INTO Cars VALUES (1, 'Audi', 'Germany', 31200.5, 200, NULL, NULL);
INSERT INTO Cars VALUES (5, 'Fiat', 'Italy', 11990, 60, 'City car', X'00FF');
)";

class SqliteWrite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path_ = dir_.File("cars.mdb");
        other_ = std::make_unique<TOtherConnection>(path_);
        other_->Exec(kCarsTable);
        engine_ = OpenSqliteStorage(path_);
        engine_->OpenTable("Cars");
        engine_->ReadAll(rows_);
        ASSERT_EQ(rows_.RowCount(), 2u);
    }

    std::vector<TValue> Row(std::size_t index) const { return rows_.GetRow(index); }

    // The error text of `write`, which must throw EDatabaseError.
    static std::string ErrorOf(const std::function<void()>& write)
    {
        try {
            write();
        } catch (const EDatabaseError& error) {
            return error.Message();
        }
        return "(no error)";
    }

    TTempDir dir_;
    std::string path_;
    std::unique_ptr<TOtherConnection> other_;
    std::unique_ptr<TStorageEngine> engine_;
    TRowStore rows_;
};

TEST_F(SqliteWrite, ReadAllKeepsEachCellsStorageClassAndRowId)
{
    EXPECT_EQ(rows_.Key(0), 1);
    EXPECT_EQ(rows_.Key(1), 5);
    // A CURRENCY column holds whole amounts as integers, others as doubles.
    EXPECT_EQ(rows_.Get(0, 3), TValue::Float(31200.5));
    EXPECT_EQ(rows_.Get(1, 3), TValue::Integer(11990));
    EXPECT_EQ(rows_.Get(0, 5), TValue());
    EXPECT_EQ(rows_.Get(1, 5), TValue::Text("City car"));
    EXPECT_EQ(rows_.Get(1, 6), TValue::Blob(std::string_view("\0\xff", 2)));

    // A column without a type keeps whatever each row holds.
    other_->Exec("CREATE TABLE Mixed (Any); INSERT INTO Mixed VALUES (7), (2.5), ('7'), (X''), (NULL), ('');");
    engine_->OpenTable("Mixed");
    TRowStore mixed;
    engine_->ReadAll(mixed);
    const std::vector<TValue> expected = {TValue::Integer(7), TValue::Float(2.5), TValue::Text("7"),
                                          TValue::Blob(""), TValue(), TValue::Text("")};
    ASSERT_EQ(mixed.RowCount(), expected.size());
    for (std::size_t r = 0; r < expected.size(); ++r)
        EXPECT_EQ(mixed.Get(r, 0), expected[r]) << "row " << r;
}

TEST_F(SqliteWrite, InsertAssignsTheKeyAppliesDefaultsAndReturnsTheStoredRow)
{
    std::int64_t key = 0;
    const auto stored = engine_->Insert({TValue(), TValue::Text("Citro\u00ebn"), TValue(), TValue::Float(27490.5),
                                         TValue::Text("133"), TValue::Text("Hydropneumatic"), TValue()},
                                        key);
    EXPECT_EQ(key, 6);
    // As stored: the file's ID, the column default, "133" as an integer.
    EXPECT_EQ(stored, (std::vector<TValue>{TValue::Integer(6), TValue::Text("Citro\u00ebn"), TValue::Text("Germany"),
                                           TValue::Float(27490.5), TValue::Integer(133),
                                           TValue::Text("Hydropneumatic"), TValue()}));
    EXPECT_EQ(other_->Dump("Cars").back(), "6|'Citro\u00ebn'|'Germany'|27490.5|133|'Hydropneumatic'|NULL");
}

TEST_F(SqliteWrite, UpdateWritesTheRowAndCanBeRepeatedWithTheRowItReturns)
{
    auto current = Row(0);
    current[3] = TValue::Float(29999.99);
    current[5] = TValue::Text("Demonstration car");
    const auto stored = engine_->Update(rows_.Key(0), Row(0), current);
    EXPECT_EQ(stored, current);
    EXPECT_EQ(other_->Dump("Cars")[0], "1|'Audi'|'Germany'|29999.99|200|'Demonstration car'|NULL");

    auto next = stored;
    next[5] = TValue();
    // The row id alias is the key the caller finds the row by: never changed.
    next[0] = TValue::Integer(99);
    const auto again = engine_->Update(rows_.Key(0), stored, next);
    EXPECT_EQ(again[0], TValue::Integer(1));
    EXPECT_EQ(other_->Dump("Cars")[0], "1|'Audi'|'Germany'|29999.99|200|NULL|NULL");
}

TEST_F(SqliteWrite, DeleteRemovesTheRow)
{
    engine_->Delete(rows_.Key(1), Row(1));
    EXPECT_EQ(other_->Dump("Cars"), std::vector<std::string>{"1|'Audi'|'Germany'|31200.5|200|NULL|NULL"});
}

// Another program changes or deletes the row after it was read: the update
// or delete is refused and the other program's change stays.
TEST_F(SqliteWrite, RowChangedElsewhereIsAConflict)
{
    const char* changes[] = {
        "UPDATE Cars SET Price = 1 WHERE ID = 1",
        "UPDATE Cars SET Notes = 'now set' WHERE ID = 1",   // was NULL
        "UPDATE Cars SET Brand = 'AUDI' WHERE ID = 1",      // letter case, in a NOCASE column
        "UPDATE Cars SET Photo = X'' WHERE ID = 1",         // NULL became an empty blob
        "DELETE FROM Cars WHERE ID = 1",
    };
    for (const char* change : changes) {
        for (const bool deleting : {false, true}) {
            SCOPED_TRACE(std::string(change) + (deleting ? " / Delete" : " / Update"));
            TTempDir dir;
            const std::string path = dir.File("cars.mdb");
            TOtherConnection other(path);
            other.Exec(kCarsTable);
            auto engine = OpenSqliteStorage(path);
            engine->OpenTable("Cars");
            TRowStore rows;
            engine->ReadAll(rows);

            other.Exec(change);
            const auto afterChange = other.Dump("Cars");
            auto current = rows.GetRow(0);
            current[4] = TValue::Integer(999);
            const std::string error = ErrorOf([&] {
                if (deleting)
                    engine->Delete(rows.Key(0), rows.GetRow(0));
                else
                    engine->Update(rows.Key(0), rows.GetRow(0), current);
            });
            EXPECT_EQ(error, kRowConflictMessage);
            EXPECT_EQ(other.Dump("Cars"), afterChange);
        }
    }
}

TEST_F(SqliteWrite, RefusedValuesNameTheFieldAndWriteNothing)
{
    const std::string tooLong(21, 'x');
    auto with = [this](std::size_t row, std::size_t column, TValue value) {
        auto values = Row(row);
        values[column] = std::move(value);
        return values;
    };
    std::int64_t key = 0;
    struct TCase {
        const char* label;
        std::function<void()> write;
        std::string expected;
    } const cases[] = {
        {"insert without Brand",
         [&] { engine_->Insert(with(0, 1, TValue()), key); },
         "The field 'Brand' cannot contain a Null value."},
        {"update Country to null",
         [&] { engine_->Update(rows_.Key(0), Row(0), with(0, 2, TValue())); },
         "The field 'Country' cannot contain a Null value."},
        {"insert too long",
         [&] { engine_->Insert(with(0, 1, TValue::Text(tooLong)), key); },
         "The field 'Brand' is too small to accept the amount of data you attempted to add (at most 20 characters)."},
        {"update too long",
         [&] { engine_->Update(rows_.Key(0), Row(0), with(0, 1, TValue::Text(tooLong))); },
         "The field 'Brand' is too small to accept the amount of data you attempted to add (at most 20 characters)."},
        {"duplicate brand and country",
         [&] { engine_->Insert(with(1, 0, TValue()), key); },
         "The change was not made because it would create a duplicate value in the fields 'Brand', 'Country'."},
        {"duplicate ID",
         [&] { engine_->Insert(with(0, 1, TValue::Text("Opel")), key); },
         "The change was not made because it would create a duplicate value in the field 'ID'."},
        {"negative price",
         [&] { engine_->Update(rows_.Key(0), Row(0), with(0, 3, TValue::Float(-1))); },
         "The value breaks the rule 'PositivePrice' of the table 'Cars'."},
    };
    const auto before = other_->Dump("Cars");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ErrorOf(c.write), c.expected);
        EXPECT_EQ(other_->Dump("Cars"), before);
    }
    // The engine is still usable after the refusals.
    auto fresh = with(0, 0, TValue());
    fresh[1] = TValue::Text("Opel");
    std::int64_t newKey = 0;
    engine_->Insert(fresh, newKey);
    EXPECT_EQ(newKey, 6);
}

TEST_F(SqliteWrite, SizeLimitCountsCharactersNotBytes)
{
    auto values = Row(0);
    values[0] = TValue();
    values[1] = TValue::Text("\u00c4\u00c4\u00c4\u00c4\u00c4\u00c4\u00c4\u00c4\u00c4\u00c4"
                             "\u00c4\u00c4\u00c4\u00c4\u00c4\u00c4\u00c4\u00c4\u00c4\u00c4");   // 20 letters, 40 bytes
    std::int64_t key = 0;
    EXPECT_EQ(engine_->Insert(values, key)[1], values[1]);
}

// Another program stored a Brand longer than its declared size: an update
// that leaves it as read stores the other change and the Brand exactly as
// it was; only an update that changes the Brand is held to the size. The
// file's own rules still apply to the whole row.
TEST_F(SqliteWrite, UntouchedOverLongValueNeverBlocksAnUpdate)
{
    const std::string longBrand = "Mercedes-Benz Group AG";   // 22 characters, declared 20
    other_->Exec("UPDATE Cars SET Brand = '" + longBrand + "' WHERE ID = 1");
    engine_->ReadAll(rows_);
    auto values = Row(0);
    values[3] = TValue::Float(40000);
    const auto stored = engine_->Update(rows_.Key(0), Row(0), values);
    EXPECT_EQ(stored[1], TValue::Text(longBrand));
    EXPECT_EQ(other_->Text("SELECT Brand || '|' || Price FROM Cars WHERE ID = 1"), longBrand + "|40000");

    auto changed = stored;
    changed[1] = TValue::Text(longBrand + "!");
    EXPECT_EQ(ErrorOf([&] { engine_->Update(rows_.Key(0), stored, changed); }),
              "The field 'Brand' is too small to accept the amount of data you attempted to add (at most 20 characters).");
    auto negative = stored;
    negative[3] = TValue::Float(-1);
    EXPECT_EQ(ErrorOf([&] { engine_->Update(rows_.Key(0), stored, negative); }),
              "The value breaks the rule 'PositivePrice' of the table 'Cars'.");
    EXPECT_EQ(other_->Text("SELECT Brand || '|' || Price FROM Cars WHERE ID = 1"), longBrand + "|40000");
}

// Names are quoted and values bound: odd names work and SQL inside a value
// is stored as text.
TEST_F(SqliteWrite, OddNamesAndValuesAreNeverTakenForSql)
{
    other_->Exec(R"(CREATE TABLE "My ""odd"" table" ("Key" INTEGER PRIMARY KEY, "select" TEXT, "a;b" TEXT))");
    const auto schema = engine_->OpenTable("MY \"ODD\" TABLE");
    EXPECT_EQ(schema.name, "My \"odd\" table");

    const std::string attack = "x'); DROP TABLE Cars; --";
    std::int64_t key = 0;
    auto stored = engine_->Insert({TValue(), TValue::Text(attack), TValue::Text("\"")}, key);
    auto changed = stored;
    changed[2] = TValue::Text("'\"");
    engine_->Update(key, stored, changed);
    EXPECT_EQ(other_->Text(R"(SELECT "select" || '/' || "a;b" FROM "My ""odd"" table")"), attack + "/'\"");
    EXPECT_EQ(other_->Dump("Cars").size(), 2u);
    engine_->Delete(key, changed);
    EXPECT_EQ(other_->Text(R"(SELECT count(*) FROM "My ""odd"" table")"), "0");
}

} // namespace
