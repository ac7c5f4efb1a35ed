// The sample databases, read back through the SQLite engine as the editor
// reads them: field order and types of each Cars variant, clean data that
// fits the declared sizes, replacing an existing file, and the benchmark
// table.

#include "SampleData.h"
#include "SqliteStorage.h"
#include "SqliteTestSupport.h"

#include "Exception.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct TOpened {
    TTableSchema schema;
    TRowStore rows;
};

// Opens the file with the storage engine under test, reads the named table's description and every
// row, and returns both. The engine itself lives only inside this call.
TOpened Open(const std::string& path, const std::string& table)
{
    TOpened opened;
    auto engine = OpenSqliteStorage(path);
    opened.schema = engine->OpenTable(table);
    engine->ReadAll(opened.rows);
    return opened;
}

std::vector<std::string> Names(const TTableSchema& schema)
{
    std::vector<std::string> names;
    for (const auto& column : schema.columns)
        names.push_back(column.name);
    return names;
}

std::vector<TFieldType> Types(const TTableSchema& schema)
{
    std::vector<TFieldType> types;
    for (const auto& column : schema.columns)
        types.push_back(column.type);
    return types;
}

TEST(SampleData, CarsVariantsHaveTheirFieldsInOrder)
{
    // The row count the standard and numeric variants must show is taken from the sample itself.
    // The bounds at the end of the test keep it between 35 and 50.
    const std::size_t cars = SampleCars().size();
    struct TCase {
        const char* variant;
        std::vector<std::string> names;
        std::vector<TFieldType> types;
        std::size_t rows;
    } const cases[] = {
        {"standard",
         {"ID", "Brand", "Model", "Country", "Price", "Type", "HorsePower", "Cylinders", "Year", "Notes"},
         {ftAutoInc, ftString, ftString, ftString, ftCurrency, ftString, ftLargeint, ftLargeint, ftLargeint, ftMemo},
         cars},
        // Country and Price first, so that with the grid's stored columns 1
        // and 2 every field is on screen once; numeric fields at 4, 5 and 6.
        {"numeric",
         {"Country", "Price", "ID", "HorsePower", "Cylinders", "Year", "Brand", "Model", "Notes"},
         {ftString, ftCurrency, ftAutoInc, ftLargeint, ftLargeint, ftLargeint, ftString, ftString, ftMemo},
         cars},
        {"empty",
         {"ID", "Brand", "Model", "Country", "Price", "Type", "HorsePower", "Cylinders", "Year", "Notes"},
         {ftAutoInc, ftString, ftString, ftString, ftCurrency, ftString, ftLargeint, ftLargeint, ftLargeint, ftMemo},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.variant);
        TCarsVariant variant{};
        ASSERT_TRUE(ParseCarsVariant(c.variant, variant));
        TTempDir dir;
        const std::string path = dir.File("sub/folder/cars.mdb");   // folders are created
        WriteCarsSample(path, variant);

        const TOpened opened = Open(path, "Cars");
        EXPECT_EQ(Names(opened.schema), c.names);
        // The declared types are expected to map this way: VARCHAR to ftString, CURRENCY to
        // ftCurrency, INTEGER to ftLargeint, MEMO to ftMemo and the AUTOINCREMENT key to
        // ftAutoInc.
        EXPECT_EQ(Types(opened.schema), c.types);
        EXPECT_EQ(opened.rows.RowCount(), c.rows);
    }
    EXPECT_GE(cars, 35u);
    EXPECT_LE(cars, 50u);
}

TEST(SampleData, CarsAreCleanAndFitTheirFields)
{
    TTempDir dir;
    const std::string path = dir.File("cars.mdb");
    WriteCarsSample(path, TCarsVariant::Standard);
    const TOpened opened = Open(path, "Cars");
    const TRowStore& rows = opened.rows;

    std::set<std::string> types, countries;
    for (std::size_t r = 0; r < rows.RowCount(); ++r) {
        SCOPED_TRACE("row " + std::to_string(r));
        // IDs come from AUTOINCREMENT in insert order, so row r holds ID r + 1 and the first car
        // written gets 1.
        EXPECT_EQ(rows.Get(r, 0), TValue::Integer(std::int64_t(r) + 1));
        // Columns 1 to 8 (Brand to Year) must all be filled; only Notes, at 9, may be NULL.
        for (std::size_t c = 1; c < 9; ++c)
            ASSERT_FALSE(rows.IsNull(r, c)) << opened.schema.columns[c].name;
        // Text fits the declared size, so that an unchanged value can be
        // posted again.
        for (std::size_t c : {1, 2, 3, 5})
            EXPECT_LE(rows.Bytes(r, c).size(), std::size_t(opened.schema.columns[c].size));
        countries.insert(std::string(rows.Bytes(r, 3)));
        types.insert(std::string(rows.Bytes(r, 5)));
        // CURRENCY has numeric affinity in SQLite, so 38950.00 is stored as the integer 38950
        // while 27490.50 stays a real. Both kinds must be read as a price.
        const double price = rows.Kind(r, 4) == TValueKind::Integer ? double(rows.Integer(r, 4)) : rows.Float(r, 4);
        EXPECT_GT(price, 5000.0);
        EXPECT_LT(price, 250000.0);
        EXPECT_GE(rows.Integer(r, 8), 1995);
    }
    // Type holds only upper-case Y and N, and both must occur.
    EXPECT_EQ(types, (std::set<std::string>{"N", "Y"}));
    for (const char* country : {"Germany", "France", "USA", "Japan", "Italy", "United Kingdom"})
        EXPECT_EQ(countries.count(country), 1u) << country;
}

TEST(SampleData, WritingAgainReplacesTheFile)
{
    TTempDir dir;
    const std::string path = dir.File("cars.mdb");
    WriteCarsSample(path, TCarsVariant::Standard);
    // In WAL mode, as another program may leave it, and with a table of its own.
    TOtherConnection(path).Exec("PRAGMA journal_mode=WAL; CREATE TABLE Extra (X)");
    // The second write must start from a new file. Neither the WAL mode nor the Extra table may
    // survive it, and the empty variant must hold no row.
    WriteCarsSample(path, TCarsVariant::Empty);

    TOtherConnection check(path);
    EXPECT_EQ(check.Text("PRAGMA journal_mode"), "delete");
    EXPECT_EQ(check.Text("SELECT count(*) FROM Cars"), "0");
    EXPECT_EQ(check.Text("SELECT count(*) FROM sqlite_master WHERE name = 'Extra'"), "0");
}

TEST(SampleData, VariantNamesAreExact)
{
    // None of the rejected texts names Numeric, so starting there shows that a failed parse leaves
    // the variant as it was.
    TCarsVariant variant = TCarsVariant::Numeric;
    for (const char* wrong : {"", "Standard", "numeric ", "full"})
        EXPECT_FALSE(ParseCarsVariant(wrong, variant)) << wrong;
    EXPECT_EQ(variant, TCarsVariant::Numeric);
    EXPECT_TRUE(ParseCarsVariant("empty", variant));
    EXPECT_EQ(variant, TCarsVariant::Empty);
}

TEST(SampleData, WideTableHasTenMixedColumnsAndRepeatsForASeed)
{
    TTempDir dir;
    const std::string first = dir.File("a.db"), second = dir.File("b.db");
    // Writing 500 rows and then 300 into the same file shows that the table is dropped and made
    // anew, not appended to. The second file is written once with the same seed and must dump the
    // same.
    WriteWideTable(first, "Wide", 500, 7);
    WriteWideTable(first, "Wide", 300, 7);   // replaces the table
    WriteWideTable(second, "Wide", 300, 7);

    // The table was written as Wide. Opening it as wide relies on the name being matched without
    // regard to case.
    const TOpened opened = Open(first, "wide");
    EXPECT_EQ(Types(opened.schema), (std::vector<TFieldType>{ftAutoInc, ftString, ftString, ftCurrency, ftLargeint,
                                                             ftFloat, ftString, ftDate, ftBoolean, ftString}));
    ASSERT_EQ(opened.rows.RowCount(), 300u);
    std::set<TValueKind> descriptionKinds;
    for (std::size_t r = 0; r < opened.rows.RowCount(); ++r) {
        // Name lengths run from 8 + 0 to 8 + 22 = 30, within the 40 declared.
        EXPECT_LE(opened.rows.Bytes(r, 1).size(), 40u);
        EXPECT_EQ(opened.rows.Bytes(r, 7).size(), 10u);   // YYYY-MM-DD
        EXPECT_EQ(opened.rows.Bytes(r, 9).size(), 8u);
        descriptionKinds.insert(opened.rows.Kind(r, 6));
    }
    // One row in twenty gets NULL, and a zero-length description is still text. Among 300 rows
    // both kinds are expected.
    EXPECT_EQ(descriptionKinds, (std::set<TValueKind>{TValueKind::Null, TValueKind::Text}));
    EXPECT_EQ(TOtherConnection(first).Dump("Wide"), TOtherConnection(second).Dump("Wide"));
}

} // namespace
