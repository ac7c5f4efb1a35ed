// How the SQLite engine reads a table's columns: declared types to field
// types, sizes and flags, table names in any letter case, and tables whose
// rows cannot be found again.

#include "SqliteStorage.h"
#include "SqliteTestSupport.h"

#include "Exception.h"

#include <gtest/gtest.h>

namespace {

struct TTypeCase {
    const char* definition;   // what follows the column name in CREATE TABLE
    TFieldType type;
    int size;
    bool required = false;
    bool autoIncrement = false;
    bool readOnly = false;
};

const TTypeCase kTypeCases[] = {
    {"INTEGER PRIMARY KEY", ftAutoInc, 0, false, true},
    {"INT", ftLargeint, 0},
    {"integer", ftLargeint, 0},
    {"SMALLINT", ftLargeint, 0},
    {"TINYINT", ftLargeint, 0},
    {"MEDIUMINT", ftLargeint, 0},
    {"INT2", ftLargeint, 0},
    {"INT8", ftLargeint, 0},
    {"UNSIGNED BIG INT", ftLargeint, 0},
    {"BIGINT", ftLargeint, 0},
    {"REAL", ftFloat, 0},
    {"double", ftFloat, 0},
    {"DOUBLE PRECISION", ftFloat, 0},
    {"FLOAT", ftFloat, 0},
    {"DECIMAL(10, 2)", ftFloat, 0},
    {"CURRENCY", ftCurrency, 0},
    {"money", ftCurrency, 0},
    {"BOOLEAN", ftBoolean, 0},
    {"BIT", ftBoolean, 0},
    {"YesNo", ftBoolean, 0},
    {"DATE", ftDate, 0},
    {"TIME", ftTime, 0},
    {"DATETIME", ftDateTime, 0},
    {"TIMESTAMP", ftDateTime, 0},
    {"TEXT", ftString, 0},
    {"VARCHAR(20)", ftString, 20},
    {"varchar ( 30 )", ftString, 30},
    {"CHAR(1)", ftString, 1},
    {"NVARCHAR(12)", ftString, 12},
    {"MEMO", ftMemo, 0},
    {"LONGTEXT", ftMemo, 0},
    {"BLOB", ftBlob, 0},
    {"OLE", ftBlob, 0},
    {"LONGBINARY", ftBlob, 0},
    {"IMAGE", ftGraphic, 0},
    {"PICTURE", ftGraphic, 0},
    {"", ftString, 0},
    {"GEOMETRY", ftString, 0},
    {"TEXT NOT NULL", ftString, 0, true},
    {"VARCHAR(10) NOT NULL DEFAULT 'x'", ftString, 10, true},
    {"INTEGER GENERATED ALWAYS AS (1) VIRTUAL", ftLargeint, 0, false, false, true},
    {"REAL GENERATED ALWAYS AS (2.5) STORED", ftFloat, 0, false, false, true},
};

std::string MakeTable(const TTempDir& dir, const std::string& sql)
{
    const std::string path = dir.File("types.mdb");
    TOtherConnection(path).Exec(sql);
    return path;
}

TEST(SqliteSchema, DeclaredTypesMapToFieldTypes)
{
    TTempDir dir;
    std::string create = "CREATE TABLE \"Cars\" (";
    for (std::size_t i = 0; i < std::size(kTypeCases); ++i)
        create += (i ? ", \"Col" : "\"Col") + std::to_string(i) + "\" " + kTypeCases[i].definition;
    const std::string path = MakeTable(dir, create + ")");

    const TTableSchema schema = OpenSqliteStorage(path)->OpenTable("Cars");
    ASSERT_EQ(schema.columns.size(), std::size(kTypeCases));
    for (std::size_t i = 0; i < std::size(kTypeCases); ++i) {
        const TTypeCase& expected = kTypeCases[i];
        const TColumnInfo& column = schema.columns[i];
        SCOPED_TRACE(std::string("declared: ") + expected.definition);
        EXPECT_EQ(column.name, "Col" + std::to_string(i));
        EXPECT_EQ(column.type, expected.type);
        EXPECT_EQ(column.size, expected.size);
        EXPECT_EQ(column.required, expected.required);
        EXPECT_EQ(column.autoIncrement, expected.autoIncrement);
        EXPECT_EQ(column.readOnly, expected.readOnly);
    }
}

// Only a lone INTEGER PRIMARY KEY of a table with row ids is the file's
// auto-increment key. Rows are found again by the row id, or, when SQL
// cannot name it (WITHOUT ROWID, columns named rowid, _rowid_ and oid), by
// the primary key; a table with neither, and a view, can only be read, and
// say why.
TEST(SqliteSchema, KeysAndTablesWithoutRowIds)
{
    struct TCase {
        const char* create;   // a table or view "Cars" whose second column is text
        TFieldType firstType;
        bool autoIncrement;
        const char* whyReadOnly;   // nullptr: writable
    } const cases[] = {
        {"CREATE TABLE Cars (ID INTEGER PRIMARY KEY AUTOINCREMENT, Brand TEXT)", ftAutoInc, true, nullptr},
        {"CREATE TABLE Cars (ID INT PRIMARY KEY, Brand TEXT)", ftLargeint, false, nullptr},
        {"CREATE TABLE Cars (A INTEGER, Brand TEXT, PRIMARY KEY (A, Brand))", ftLargeint, false, nullptr},
        {"CREATE TABLE Cars (ID INTEGER PRIMARY KEY, Brand TEXT) WITHOUT ROWID", ftLargeint, false, nullptr},
        {"CREATE TABLE Cars (Code TEXT, Brand TEXT, PRIMARY KEY (Brand, Code)) WITHOUT ROWID", ftString, false, nullptr},
        {"CREATE TABLE Cars (rowid INTEGER, Brand TEXT)", ftLargeint, false, nullptr},
        {"CREATE TABLE Cars (rowid INTEGER, Brand TEXT, _rowid_ TEXT, oid TEXT, PRIMARY KEY (rowid, oid))",
         ftLargeint, false, nullptr},
        {"CREATE TABLE Cars (ID INTEGER PRIMARY KEY, Brand TEXT, rowid TEXT, _rowid_ TEXT, oid TEXT)", ftAutoInc,
         true, nullptr},
        {"CREATE TABLE Cars (rowid INTEGER, Brand TEXT, _rowid_ TEXT, oid TEXT)", ftLargeint, false,
         "The table 'Cars' has neither a row id nor a primary key, so a changed record could not be told apart "
         "from an equal one: its records can be read but not changed."},
        {"CREATE TABLE Base (ID INTEGER PRIMARY KEY, Brand TEXT); CREATE VIEW Cars AS SELECT ID, Brand FROM Base",
         ftLargeint, false, "'Cars' is a view: its records can be read but not changed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.create);
        TTempDir dir;
        const std::string path = MakeTable(dir, c.create);
        const bool view = std::string(c.create).find("VIEW") != std::string::npos;
        TOtherConnection other(path);
        const int columns = std::stoi(other.Text("SELECT count(*) FROM pragma_table_info('Cars')"));
        std::string insert = std::string("INSERT INTO ") + (view ? "Base" : "Cars") + " VALUES (7, 'old'";
        for (int i = 2; i < columns; ++i)
            insert += ", NULL";
        other.Exec(insert + ")");
        auto engine = OpenSqliteStorage(path);
        const TTableSchema schema = engine->OpenTable("Cars");
        EXPECT_EQ(schema.columns[0].type, c.firstType);
        EXPECT_EQ(schema.columns[0].autoIncrement, c.autoIncrement);
        EXPECT_EQ(engine->IsReadOnly(), c.whyReadOnly != nullptr);
        EXPECT_EQ(engine->WhyReadOnly(), c.whyReadOnly ? c.whyReadOnly : "");

        TRowStore rows;
        engine->ReadAll(rows);
        ASSERT_EQ(rows.RowCount(), 1u);
        const std::vector<TValue> row = rows.GetRow(0);
        std::vector<TValue> changed = row;
        changed[1] = TValue::Text("new");
        if (c.whyReadOnly) {
            try {
                engine->Update(rows.Key(0), row, changed);
                ADD_FAILURE() << "a read-only table was written";
            } catch (const EDatabaseError& error) {
                EXPECT_EQ(error.Message(), std::string(kReadOnlyMessage) + " " + c.whyReadOnly);
            }
            continue;
        }
        // The row is found again, changed, and read back as stored; a
        // second row goes in and the first is deleted by its new values.
        EXPECT_EQ(engine->Update(rows.Key(0), row, changed), changed);
        EXPECT_EQ(other.Text("SELECT group_concat(Brand) FROM Cars"), "new");
        const TValue eight = c.firstType == ftString ? TValue::Text("8") : TValue::Integer(8);
        std::vector<TValue> second = changed;
        second[0] = c.autoIncrement ? TValue() : eight;
        second[1] = TValue::Text("second");
        std::int64_t key = 0;
        const std::vector<TValue> inserted = engine->Insert(second, key);
        EXPECT_EQ(inserted[0], eight);
        EXPECT_EQ(inserted[1], TValue::Text("second"));
        // The new row's key is its own, also where rows are found by their
        // primary key and the file gives no row id.
        EXPECT_NE(key, rows.Key(0));
        engine->Delete(rows.Key(0), changed);
        EXPECT_EQ(other.Text("SELECT group_concat(Brand) FROM Cars"), "second");
    }
}

TEST(SqliteSchema, TableNameIgnoresLetterCaseAndKeepsTheFilesSpelling)
{
    TTempDir dir;
    const std::string path = MakeTable(dir, "CREATE TABLE cArS (Brand TEXT, COUNTRY TEXT)");
    auto engine = OpenSqliteStorage(path);

    const TTableSchema schema = engine->OpenTable("Cars");
    EXPECT_EQ(schema.name, "cArS");
    ASSERT_EQ(schema.columns.size(), 2u);
    EXPECT_EQ(schema.columns[1].name, "COUNTRY");

    try {
        engine->OpenTable("Car");
        FAIL() << "a table that is not there was opened";
    } catch (const EDatabaseError& error) {
        EXPECT_EQ(error.Message(), "The table 'Car' was not found in '" + path + "'.");
    }
}

TEST(SqliteSchema, LooksLikeSqliteReadsTheHeader)
{
    EXPECT_TRUE(LooksLikeSqlite(std::string_view("SQLite format 3\0rest", 20)));
    EXPECT_FALSE(LooksLikeSqlite(std::string_view("SQLite format 3", 15)));
    EXPECT_FALSE(LooksLikeSqlite(std::string_view("\0\1\0\0Standard Jet DB\0", 20)));
    EXPECT_FALSE(LooksLikeSqlite(""));
}

} // namespace
