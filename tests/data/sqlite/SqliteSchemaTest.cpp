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
// auto-increment key; a table without row ids can be read but not written.
TEST(SqliteSchema, KeysAndTablesWithoutRowIds)
{
    struct TCase {
        const char* create;
        TFieldType firstType;
        bool autoIncrement;
        bool readOnly;
    } const cases[] = {
        {"CREATE TABLE Cars (ID INTEGER PRIMARY KEY AUTOINCREMENT, Brand TEXT)", ftAutoInc, true, false},
        {"CREATE TABLE Cars (ID INT PRIMARY KEY, Brand TEXT)", ftLargeint, false, false},
        {"CREATE TABLE Cars (A INTEGER, B INTEGER, PRIMARY KEY (A, B))", ftLargeint, false, false},
        {"CREATE TABLE Cars (ID INTEGER PRIMARY KEY, Brand TEXT) WITHOUT ROWID", ftLargeint, false, true},
        {"CREATE TABLE Cars (rowid INTEGER, Brand TEXT)", ftLargeint, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.create);
        TTempDir dir;
        const std::string path = MakeTable(dir, std::string(c.create) + "; INSERT INTO Cars VALUES (7, 8);");
        auto engine = OpenSqliteStorage(path);
        const TTableSchema schema = engine->OpenTable("Cars");
        EXPECT_EQ(schema.columns[0].type, c.firstType);
        EXPECT_EQ(schema.columns[0].autoIncrement, c.autoIncrement);
        EXPECT_EQ(engine->IsReadOnly(), c.readOnly);

        TRowStore rows;
        engine->ReadAll(rows);
        ASSERT_EQ(rows.RowCount(), 1u);
        EXPECT_EQ(rows.Get(0, 0), TValue::Integer(7));
        if (c.readOnly) {
            std::int64_t key = 0;
            EXPECT_THROW(engine->Insert({TValue::Integer(9), TValue::Text("x")}, key), EDatabaseError);
        } else {
            // The key finds the row again, even when a column is named rowid.
            auto stored = engine->Update(rows.Key(0), rows.GetRow(0), {TValue::Integer(7), TValue::Text("new")});
            EXPECT_EQ(stored[1], TValue::Text("new"));
        }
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
