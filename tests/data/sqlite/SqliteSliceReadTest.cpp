// Reading a table in slices with the SQLite engine: the slices together are
// what one full read gives, in both journal modes; in a rollback-journal file
// writes go between slices, in a write-ahead-log file the read keeps one
// snapshot while writes go through; a read error in a later slice keeps the
// rows read before.

#include "SqliteStorage.h"
#include "SqliteTestSupport.h"

#include "Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// 60 rows with row ids 3, 6, ... 180, texts long enough to fill many pages.
void MakeTable(TOtherConnection& db, const std::string& journalMode)
{
    db.Exec("PRAGMA journal_mode=" + journalMode);
    db.Exec("CREATE TABLE Cars (ID INTEGER PRIMARY KEY, Brand VARCHAR(400), Price CURRENCY);"
            "CREATE TABLE Keyed (Code TEXT PRIMARY KEY, N INTEGER) WITHOUT ROWID;"
            "CREATE TABLE Pair (A TEXT COLLATE NOCASE, B REAL, C TEXT, PRIMARY KEY (A DESC, B DESC)) WITHOUT ROWID;"
            "CREATE TABLE Mixed (A TEXT, B REAL, PRIMARY KEY (A, B DESC)) WITHOUT ROWID;"
            "CREATE TABLE Odd (A TEXT, B REAL, PRIMARY KEY (A COLLATE NOCASE, B)) WITHOUT ROWID;"
            "CREATE VIEW Cheap AS SELECT Brand, Price FROM Cars WHERE Price < 100;"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
            "INSERT INTO Cars SELECT 3 * i, printf('%03d', i) || substr(hex(zeroblob(200)), 1, 390), "
            "CASE WHEN i % 4 = 0 THEN NULL WHEN i % 2 = 0 THEN i ELSE i + 0.25 END FROM n;"
            "INSERT INTO Keyed SELECT substr(Brand, 1, 3), ID FROM Cars ORDER BY Brand DESC;"
            // Letter case that NOCASE orders as equal, and several B per A.
            "INSERT INTO Pair SELECT CASE WHEN i % 2 THEN 'k' ELSE 'K' END || (i % 5), i * 0.5, 'x' FROM "
            "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) SELECT i FROM n);"
            "INSERT INTO Mixed SELECT A, B FROM Pair; INSERT INTO Odd SELECT A, B FROM Pair;");
}

struct TRead {
    std::vector<std::int64_t> keys;
    std::vector<std::vector<TValue>> rows;
    int slices = 0;
};

TRead Collect(const TRowStore& rows)
{
    TRead read;
    for (std::size_t r = 0; r < rows.RowCount(); ++r) {
        read.keys.push_back(rows.Key(r));
        read.rows.push_back(rows.GetRow(r));
    }
    return read;
}

TRead ReadInSlices(TStorageEngine& engine, std::size_t sliceRows)
{
    TRowStore rows;
    engine.BeginRead(rows);
    int slices = 1;
    while (!engine.ReadSlice(rows, sliceRows))
        ++slices;
    EXPECT_FALSE(engine.Reading());
    TRead read = Collect(rows);
    read.slices = slices;
    return read;
}

TEST(SqliteSliceRead, SlicesTogetherAreTheFullRead)
{
    struct Case {
        const char* mode;
        const char* table;
        std::size_t sliceRows;
        bool inSlices;   // more than one slice is read
    };
    const Case cases[] = {
        {"delete", "Cars", 1, true},   {"delete", "Cars", 7, true},   {"delete", "Cars", 1000, false},
        {"delete", "Keyed", 7, true},  {"delete", "Pair", 5, true},   {"delete", "Mixed", 5, false}, {"delete", "Odd", 5, false},
        {"delete", "Cheap", 7, false},
        {"wal", "Cars", 1, true},
        {"wal", "Cars", 7, true},      {"wal", "Keyed", 7, true},     {"wal", "Cheap", 7, true},
        {"wal", "Cars", 1000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.table + " " + std::to_string(c.sliceRows));
        TTempDir dir;
        const std::string path = dir.File("cars.mdb");
        TOtherConnection other(path);
        MakeTable(other, c.mode);
        auto engine = OpenSqliteStorage(path);
        engine->OpenTable(c.table);
        TRowStore all;
        engine->ReadAll(all);
        ASSERT_GT(all.RowCount(), 10u);
        const TRead read = ReadInSlices(*engine, c.sliceRows);
        const TRead whole = Collect(all);
        EXPECT_EQ(read.keys, whole.keys);
        EXPECT_EQ(read.rows, whole.rows);
        EXPECT_EQ(read.slices > 1, c.inSlices) << read.slices;
        if (c.inSlices && c.sliceRows == 7) {
            EXPECT_GE(read.slices, int(all.RowCount() / 7));
        }
    }
}

// Between two slices: another program updates a row not read yet, deletes
// one and inserts one; the engine itself updates a row read and inserts one.
struct TChanges {
    std::vector<TValue> ourUpdate;
};

void ChangeBetweenSlices(TStorageEngine& engine, TOtherConnection& other, TRowStore& rows)
{
    other.Exec("UPDATE Cars SET Brand = 'Theirs' WHERE ID = 150;"
               "DELETE FROM Cars WHERE ID = 120;"
               "INSERT INTO Cars (ID, Brand, Price) VALUES (1000, 'Their new', 1);");
    std::vector<TValue> after = rows.GetRow(2);
    after[1] = TValue::Text("Ours");
    engine.Update(rows.Key(2), rows.GetRow(2), after);
    rows.SetRow(2, after);
    std::int64_t key = 0;
    engine.Insert({TValue(), TValue::Text("Our new"), TValue::Integer(5)}, key);
    EXPECT_GT(key, 1000);
}

std::vector<std::string> Brands(const TRowStore& rows)
{
    std::vector<std::string> brands;
    for (std::size_t r = 0; r < rows.RowCount(); ++r)
        brands.push_back(std::string(rows.Bytes(r, 1).substr(0, 9)));
    return brands;
}

// A rollback-journal file made by MakeTable, another program's connection
// to it, and a read of `table` in slices of 10 rows with its first slice
// read.
struct TReadBegun {
    explicit TReadBegun(const char* table)
    {
        MakeTable(other, "delete");
        engine = OpenSqliteStorage(path);
        engine->OpenTable(table);
        engine->BeginRead(rows);
        firstWasLast = engine->ReadSlice(rows, 10);
    }
    void ReadTheRest()
    {
        while (!engine->ReadSlice(rows, 10)) {
        }
    }

    TTempDir dir;
    std::string path = dir.File("cars.mdb");
    TOtherConnection other{path};
    std::unique_ptr<TStorageEngine> engine;
    TRowStore rows;
    bool firstWasLast = true;
};

TEST(SqliteSliceRead, RollbackJournalLetsEveryWriteGoBetweenSlices)
{
    TReadBegun read("Cars");
    ASSERT_FALSE(read.firstWasLast);
    ASSERT_EQ(read.rows.RowCount(), 10u);
    TRowStore& rows = read.rows;
    TOtherConnection& other = read.other;
    // No lock is held between slices: the other program writes at once.
    ChangeBetweenSlices(*read.engine, other, rows);
    read.ReadTheRest();
    // Rows read later show the other program's changes and its insert; our
    // own insert does not come again.
    const std::vector<std::string> brands = Brands(rows);
    ASSERT_EQ(rows.RowCount(), 60u);
    EXPECT_EQ(brands[2], "Ours");
    EXPECT_EQ(brands[48], "Theirs");            // ID 150 (ID 120 is gone)
    EXPECT_EQ(rows.Key(38), 117);
    EXPECT_EQ(rows.Key(39), 123);
    EXPECT_EQ(brands[59], "Their new");
    EXPECT_EQ(other.Text("SELECT Brand FROM Cars WHERE ID = 9"), "Ours");
    EXPECT_EQ(other.Text("SELECT count(*) FROM Cars WHERE Brand = 'Our new'"), "1");
}

// The same for a table without row ids, read in the order of its key: our
// own insert ahead of the read does not come again, another program's does.
TEST(SqliteSliceRead, KeyOrderedReadLetsWritesGoBetweenSlices)
{
    TReadBegun read("Keyed");
    ASSERT_FALSE(read.firstWasLast);
    ASSERT_EQ(read.rows.RowCount(), 10u);
    TRowStore& rows = read.rows;
    TOtherConnection& other = read.other;
    TStorageEngine* engine = read.engine.get();
    std::int64_t key = 0;
    engine->Insert({TValue::Text("zzz"), TValue::Integer(1)}, key);
    engine->Insert({TValue::Text("000"), TValue::Integer(2)}, key);
    // A row read gets a key the read has not reached yet.
    const std::vector<TValue> rekeyed = {TValue::Text("zzx"), rows.Get(3, 1)};
    rows.SetRow(3, engine->Update(rows.Key(3), rows.GetRow(3), rekeyed));
    other.Exec("INSERT INTO Keyed VALUES ('zzy', 3); DELETE FROM Keyed WHERE Code = '050'");
    read.ReadTheRest();
    std::vector<std::string> codes;
    for (std::size_t r = 0; r < rows.RowCount(); ++r)
        codes.push_back(std::string(rows.Bytes(r, 0)));
    ASSERT_EQ(codes.size(), 60u);   // 60 - '050' + 'zzy'
    EXPECT_EQ(codes.front(), "001");
    EXPECT_EQ(codes[3], "zzx");
    EXPECT_EQ(codes.back(), "zzy");
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "zzx"), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "zzz"), 0);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), "050"), 0);
    EXPECT_EQ(other.Text("SELECT count(*) FROM Keyed WHERE Code IN ('zzz', '000')"), "2");
}

// A row of ours ahead of the read that we delete again: another program's
// row that then takes the same key (SQLite hands out the freed largest
// row id again) is read, in both kinds of key-ordered read.
TEST(SqliteSliceRead, AnotherProgramsRowTakingTheKeyOfOurDeletedRowIsRead)
{
    struct Case {
        const char* table;
        std::vector<TValue> ours;
        const char* theirs;
        const char* check;
    };
    const Case cases[] = {
        {"Cars", {TValue(), TValue::Text("Ours"), TValue::Integer(1)},
         "INSERT INTO Cars (Brand, Price) VALUES ('Theirs', 2)", "Theirs"},
        {"Keyed", {TValue::Text("zzw"), TValue::Integer(1)}, "INSERT INTO Keyed VALUES ('zzw', 2)", "zzw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        TReadBegun read(c.table);
        ASSERT_FALSE(read.firstWasLast);
        std::int64_t key = 0;
        const std::vector<TValue> stored = read.engine->Insert(c.ours, key);
        read.engine->Delete(key, stored);
        read.other.Exec(c.theirs);
        read.ReadTheRest();
        ASSERT_EQ(read.rows.RowCount(), 61u);
        const std::size_t column = std::string(c.table) == "Cars" ? 1 : 0;
        EXPECT_EQ(read.rows.Bytes(60, column), c.check);
    }
}

TEST(SqliteSliceRead, WriteAheadLogReadKeepsOneSnapshotWhileWritesGoThrough)
{
    TTempDir dir;
    const std::string path = dir.File("cars.mdb");
    TOtherConnection other(path);
    MakeTable(other, "wal");
    auto engine = OpenSqliteStorage(path);
    engine->OpenTable("Cars");
    TRowStore all;
    engine->ReadAll(all);
    TRowStore rows;
    engine->BeginRead(rows);
    ASSERT_FALSE(engine->ReadSlice(rows, 10));
    ChangeBetweenSlices(*engine, other, rows);
    while (!engine->ReadSlice(rows, 10)) {
    }
    // The rows as they were when the read began, but for our own update of
    // a row read before it.
    all.SetText(2, 1, "Ours");
    EXPECT_EQ(Collect(rows).rows, Collect(all).rows);
    EXPECT_EQ(Collect(rows).keys, Collect(all).keys);
    EXPECT_EQ(other.Text("SELECT Brand FROM Cars WHERE ID = 9"), "Ours");
    EXPECT_EQ(other.Text("SELECT count(*) FROM Cars WHERE Brand = 'Our new'"), "1");
    EXPECT_EQ(other.Text("SELECT Brand FROM Cars WHERE ID = 150"), "Theirs");
}

TEST(SqliteSliceRead, ErrorInALaterSliceKeepsTheRowsReadAndEndsTheRead)
{
    for (const char* mode : {"delete", "wal"}) {
        SCOPED_TRACE(mode);
        TTempDir dir;
        const std::string path = dir.File("cars.mdb");
        {
            TOtherConnection other(path);
            MakeTable(other, mode);
            other.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
        }
        auto engine = OpenSqliteStorage(path);
        engine->OpenTable("Cars");
        TRowStore rows;
        engine->BeginRead(rows);
        ASSERT_FALSE(engine->ReadSlice(rows, 5));
        const TRead before = Collect(rows);
        // The file is cut short under the reader: the rows beyond are gone.
        std::filesystem::resize_file(path, 4 * 4096);
        EXPECT_THROW(
            {
                while (!engine->ReadSlice(rows, 5)) {
                }
            },
            EDatabaseError);
        EXPECT_FALSE(engine->Reading());
        ASSERT_GE(rows.RowCount(), before.rows.size());
        for (std::size_t r = 0; r < before.rows.size(); ++r)
            EXPECT_EQ(rows.GetRow(r), before.rows[r]);
        rows.Reset(rows.ColumnCount());
        EXPECT_TRUE(engine->ReadSlice(rows, 5));   // over: nothing more comes
        EXPECT_EQ(rows.RowCount(), 0u);
    }
}

} // namespace
