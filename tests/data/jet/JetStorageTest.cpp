// The Jet engine on the genuine Access fixtures: schemas, values that must
// be exact, row order and keys, table lookup, and refused writes.

#include "Exception.h"
#include "JetCatalog.h"
#include "JetFixtures.h"
#include "JetStorage.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

using jetfixture::Path;

// Pairs the schema returned by OpenTable with the rows ReadAll fills, so each test reads a table
// in one call.
struct TTable {
    TTableSchema schema;
    TRowStore rows;
};

// Opens a fresh engine on each call and must call OpenTable before ReadAll, because ReadAll on an
// engine with no open table throws EDatabaseError, as the last check of
// FindsUserTablesIgnoringCase shows; any error from opening or reading propagates to the test.
TTable Read(const std::string& file, const std::string& table)
{
    auto engine = OpenJetStorage(Path(file));
    TTable t;
    t.schema = engine->OpenTable(table);
    engine->ReadAll(t.rows);
    return t;
}

TValue Text(const char* s) { return TValue::Text(s); }
TValue Int(std::int64_t v) { return TValue::Integer(v); }
TValue Float(double v) { return TValue::Float(v); }

class JetStorageTest : public ::testing::Test
{
};

} // namespace

TEST_F(JetStorageTest, SchemasMapEveryColumnType)
{
    struct TCol { const char* name; TFieldType type; int size; bool autoIncrement; };
    struct Case { const char* file; const char* table; std::vector<TCol> columns; };
    // The nine columns Table1 holds in both the Jet 3 and Jet 4 files; a size of 0 is what the
    // engine reports for types without a declared length.
    const std::vector<TCol> basic = {
        {"A", ftString, 50, false}, {"B", ftString, 100, false}, {"C", ftByte, 0, false},
        {"D", ftSmallint, 0, false}, {"E", ftInteger, 0, false}, {"F", ftFloat, 0, false},
        {"G", ftDateTime, 0, false}, {"H", ftCurrency, 0, false}, {"I", ftBoolean, 0, false}};
    // The GUID AutoNumber case expects autoIncrement true with size 38, so autoIncrement is not
    // tied to ftAutoInc alone.
    const Case cases[] = {
        {"testV1997.mdb", "Table1", basic},
        {"testV2003.mdb", "Table1", basic},
        {"testV1997.mdb", "Table3", {{"a", ftAutoInc, 0, true}, {"b", ftString, 50, false}}},
        {"testV2003.mdb", "Table4", {{"name", ftString, 50, false}, {"data", ftGuid, 38, true}}}, // GUID AutoNumber
        {"testUnicodeCompV2003.mdb", "Table", {{"ID", ftAutoInc, 0, true}, {"Unicode", ftString, 255, false}}},
        {"fixedNumericTestV2003.mdb", "test",
         {{"col1", ftMemo, 0, false}, {"col2", ftFMTBcd, 0, false}, {"col3", ftFMTBcd, 0, false},
          {"col4", ftFMTBcd, 0, false}, {"col5", ftFMTBcd, 0, false}, {"col6", ftFMTBcd, 0, false},
          {"col7", ftFMTBcd, 0, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.table);
        auto engine = OpenJetStorage(Path(c.file));
        const TTableSchema schema = engine->OpenTable(c.table);
        // ASSERT, not EXPECT, so a wrong column count stops this case before the loop indexes
        // schema.columns past its end.
        ASSERT_EQ(schema.columns.size(), c.columns.size());
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            const TColumnInfo& got = schema.columns[i];
            EXPECT_EQ(got.name, c.columns[i].name);
            EXPECT_EQ(got.type, c.columns[i].type) << got.name;
            EXPECT_EQ(got.size, c.columns[i].size) << got.name;
            EXPECT_EQ(got.autoIncrement, c.columns[i].autoIncrement) << got.name;
            // Only yes/no columns are expected to be reported as required; every other type must
            // come back not required.
            EXPECT_EQ(got.required, got.type == ftBoolean) << got.name;
        }
    }
}

TEST_F(JetStorageTest, WideAndMultiPageDefinitions)
{
    // 89 columns: the definition spans several pages.
    for (const char* file : {"testV1997.mdb", "testV2003.mdb"}) {
        // Table2 has no rows, so this checks only that the definition spread over several pages is
        // joined in column order up to the last name.
        const TTable t = Read(file, "Table2");
        ASSERT_EQ(t.schema.columns.size(), 89u) << file;
        EXPECT_EQ(t.schema.columns.back().name, "column89");
        EXPECT_EQ(t.rows.RowCount(), 0u);
    }
    const TTable p = Read("test2V2003.mdb", "MSP_PROJECTS");
    ASSERT_EQ(p.schema.columns.size(), 74u);
    // ColumnIndex finds columns by name, so these checks hold however the 74 columns are ordered.
    EXPECT_EQ(p.schema.columns[ColumnIndex(p.schema, "PROJ_PROP_AUTHOR")].type, ftMemo);
    EXPECT_EQ(p.schema.columns[ColumnIndex(p.schema, "RESERVED_BINARY_DATA")].type, ftBlob);
    EXPECT_EQ(p.schema.columns[ColumnIndex(p.schema, "PROJ_OPT_DEF_OVT_RATE")].type, ftFloat);
}

TEST_F(JetStorageTest, BasicTypesReadExactly)
{
    // Both files hold the same two rows; each lists them in its stored order.
    const std::vector<TValue> first = {Text("abcdefg"), Text("hijklmnop"), Int(2), Int(222), Int(333333333),
                                       Float(444.555), Text("1974-09-21 00:00:00"), Text("3.5000"), Int(1)};
    const std::vector<TValue> second = {Text("a"), Text("b"), Int(0), Int(0), Int(0),
                                        Float(0), Text("1981-12-12 00:00:00"), Text("0.0000"), Int(0)};
    const TTable v2003 = Read("testV2003.mdb", "Table1");
    ASSERT_EQ(v2003.rows.RowCount(), 2u);
    EXPECT_EQ(v2003.rows.GetRow(0), first);
    EXPECT_EQ(v2003.rows.GetRow(1), second);
    const TTable v1997 = Read("testV1997.mdb", "Table1");
    ASSERT_EQ(v1997.rows.RowCount(), 2u);
    // The 1997 file stores the same rows in the opposite order, and the engine must keep stored
    // order rather than sort.
    EXPECT_EQ(v1997.rows.GetRow(0), second);
    EXPECT_EQ(v1997.rows.GetRow(1), first);
}

TEST_F(JetStorageTest, MovedRowsKeepTheirPlaceAndDeletedRowsAreGone)
{
    // Rows 3 and 5 grew and moved to other pages; their old slots point there.
    const TTable moved = Read("overflowTestV2003.mdb", "Table1");
    ASSERT_EQ(moved.rows.RowCount(), 7u);
    for (std::size_t r = 0; r < 7; ++r) {
        // Every text in row n reads "row<n>col<m>".
        const std::string prefix = "row" + std::to_string(r + 1) + "col";
        int texts = 0;
        // Only non-NULL cells are checked, and each must start with the prefix of its own row; a
        // moved row read from its old slot's data, or read twice, would show another row's prefix.
        for (std::size_t c = 0; c < moved.rows.ColumnCount(); ++c)
            if (!moved.rows.IsNull(r, c)) {
                EXPECT_EQ(moved.rows.Bytes(r, c).substr(0, prefix.size()), prefix) << "row " << r;
                ++texts;
            }
        EXPECT_GT(texts, 0);
        // Keys are the row ordinals counted from 1, and a moved row keeps the key of its original
        // place.
        EXPECT_EQ(moved.rows.Key(r), std::int64_t(r) + 1);
    }
    // Row index 2 is the third row, one of those that moved, checked here by a whole value and not
    // only a prefix.
    EXPECT_EQ(moved.rows.Get(2, ColumnIndex(moved.schema, "data9")), Text("row3col9"));

    // One of three slots is deleted.
    const TTable deleted = Read("delTestV2003.mdb", "Table");
    // The deleted slot is skipped entirely: two rows remain, and no empty row takes its place.
    ASSERT_EQ(deleted.rows.RowCount(), 2u);
    EXPECT_EQ(deleted.rows.GetRow(0), (std::vector<TValue>{Text("z"), Text("y")}));
    EXPECT_EQ(deleted.rows.GetRow(1), (std::vector<TValue>{Text("v"), Text("u")}));
}

TEST_F(JetStorageTest, TellsEmptyTextFromNullInAStoredRow)
{
    // No fixture holds an empty text, so one is made in a copy: in the first
    // row of delTestV2003's table the end-of-data offset is moved back to
    // where column b starts (b becomes the empty text, its null-mask bit
    // still set, as the database engine writes it); in the second row b's
    // null-mask bit is cleared (b becomes NULL).
    const std::string fixture = Path("delTestV2003.mdb");
    TJetFile file(fixture);
    // The raw file is read with the Jet 4 layout directly, bypassing the engine, so the test can
    // find where each row lies in the file.
    file.SetLayout(JetLayout(TJetVersion::Jet4));
    TJetLibmdb libmdb(fixture);
    const std::vector<TJetCatalogTable> tables = ReadJetCatalog(file, libmdb);
    ASSERT_EQ(tables.size(), 1u);
    const TJetTableDef def = ReadJetTable(file, libmdb, tables[0].page);
    ASSERT_EQ(def.columns.size(), 2u);
    std::string bytes = jetfixture::ReadBytes(fixture);
    std::vector<std::size_t> rowEnds; // file offsets one past each live row
    // Collects, for each live row in the table's data pages, the file offset one past its last
    // byte.
    for (const std::uint32_t pageNumber : def.dataPages) {
        std::vector<std::uint8_t> page;
        file.ReadPage(pageNumber, page);
        // Pages listed for the table that are not data pages belonging to it are skipped.
        if (!IsJetDataPageOf(page, def.page))
            continue;
        for (std::size_t slot = 0; slot < JetRowCount(page, file.Layout()); ++slot) {
            const TJetRowSlot s = JetRowSlot(page, file.Layout(), slot);
            if (!(s.flags & kJetRowDeleted))
                rowEnds.push_back(std::size_t(pageNumber) * 4096 + s.end);
        }
    }
    ASSERT_EQ(rowEnds.size(), 2u);
    // Each row ends: offsets (end of data, b, a), their count (2), null mask.
    const std::size_t maskAt = rowEnds[0] - 1, endOfDataAt = maskAt - 2 - 6, bStartAt = maskAt - 2 - 4;
    // Guards the arithmetic above: if the byte two before the mask is not the slot count 2, the
    // offsets written below would land on the wrong bytes.
    ASSERT_EQ(bytes[maskAt - 2], 2);
    // Copying both bytes of b's start offset into the end-of-data offset leaves b with zero length
    // while its null-mask bit stays set.
    bytes[endOfDataAt] = bytes[bStartAt];
    bytes[endOfDataAt + 1] = bytes[bStartAt + 1];
    // The null mask of a two-column row fits in its last byte, and each column's bit is at its
    // column number; clearing b's bit makes b NULL in the second row.
    bytes[rowEnds[1] - 1] = char(bytes[rowEnds[1] - 1] & ~(1 << def.columns[1].number));
    jetfixture::TScratch scratch;
    jetfixture::WriteBytes(scratch.Path("empty.mdb"), bytes);

    auto engine = OpenJetStorage(scratch.Path("empty.mdb"));
    engine->OpenTable("Table");
    TRowStore rows;
    engine->ReadAll(rows);
    ASSERT_EQ(rows.RowCount(), 2u);
    // The first row must read the empty text and the second must read NULL, though both have
    // zero-length b data.
    EXPECT_EQ(rows.GetRow(0), (std::vector<TValue>{Text("z"), Text("")}));
    EXPECT_EQ(rows.GetRow(1), (std::vector<TValue>{Text("v"), TValue()}));
}

TEST_F(JetStorageTest, ACopyCanHoldATableNamedCars)
{
    jetfixture::TScratch scratch;
    const std::string cars = scratch.Path("cars.mdb");
    // The copy is made in a scratch file, leaving the fixture itself unchanged.
    ASSERT_TRUE(jetfixture::CopyRenamingTable("fixedNumericTestV2003.mdb", cars, "test", "Cars"));
    EXPECT_EQ(ListJetTables(cars), std::vector<std::string>{"Cars"});
    auto engine = OpenJetStorage(cars);
    EXPECT_EQ(engine->OpenTable("Cars").columns.size(), 7u);
    TRowStore rows;
    engine->ReadAll(rows);
    ASSERT_EQ(rows.RowCount(), 1u);
    EXPECT_EQ(rows.Get(0, 0), Text("some data"));
    // Asking for the name Trucks is expected to fail, with CopyRenamingTable returning false
    // instead of writing a copy.
    EXPECT_FALSE(jetfixture::CopyRenamingTable("fixedNumericTestV2003.mdb", cars, "test", "Trucks"));
}

TEST_F(JetStorageTest, UnicodeTextInBothStorageForms)
{
    const TTable t = Read("testUnicodeCompV2003.mdb", "Table");
    ASSERT_EQ(t.rows.RowCount(), 8u);
    // Seven expected texts for rows 0 to 6; row 7 is checked separately below.
    const char* expected[] = {"only ascii chars", "ääkkösiä", "Мир",
                              // Greek Extended forms, as stored (not their U+03xx twins)
                              "\u03F0\u03B1\u1F76 \u03C4\u1F79\u03C4' \u1F10\u03B3\u1F7C \u039A\u1F7B\u03F0\u03BB\u03C9\u03C0\u03B1",
                              "漢字仮名交じり文",
                              "3L9\x1d" "52\x02_AB(¥\x05!!V", "ümlaut"};
    // The ID column of each row equals its ordinal counted from 1.
    for (std::size_t r = 0; r < 7; ++r) {
        EXPECT_EQ(t.rows.Get(r, 0), Int(std::int64_t(r) + 1));
        EXPECT_EQ(t.rows.Get(r, 1), Text(expected[r]));
    }
    std::string latin1; // every character from U+0001 to U+00FF
    for (int c = 1; c < 256; ++c) {
        if (c < 0x80) {
            latin1 += char(c);
        } else {
            // Characters from 0x80 to 0xFF are encoded as two UTF-8 bytes; for example 0xE4
            // becomes 0xC3 0xA4.
            latin1 += char(0xC0 | (c >> 6));
            latin1 += char(0x80 | (c & 0x3F));
        }
    }
    // Row 7 must hold all 255 characters from U+0001 to U+00FF, in order, read back as UTF-8.
    EXPECT_EQ(t.rows.Get(7, 1), TValue::Text(latin1));

    // Jet 3 text is read in the header's code page (1252), although this
    // file's text was written in GBK: the same bytes every other reader shows.
    const TTable gbk = Read("charsetGBK.mdb", "table1");
    // The expected text is what the GBK bytes look like when decoded as code page 1252, so
    // switching that file to a GBK decoder breaks this test.
    EXPECT_EQ(gbk.rows.GetRow(0), (std::vector<TValue>{Int(2), Text("GBK±àÂë")}));
}

TEST_F(JetStorageTest, MemoAndOleValuesReadWhole)
{
    const TTable t = Read("test2V2003.mdb", "MSP_PROJECTS");
    ASSERT_EQ(t.rows.RowCount(), 1u);
    const TValue author = t.rows.Get(0, ColumnIndex(t.schema, "PROJ_PROP_AUTHOR"));
    ASSERT_EQ(author.Kind(), TValueKind::Text);
    // 348 bytes means 348 characters only because the text is ASCII; the last check takes the
    // final 10 bytes, from offset 338.
    EXPECT_EQ(author.AsBytes().size(), 348u); // ASCII: one byte per character
    EXPECT_EQ(author.AsBytes().substr(0, 34), "Jon Iles this is a a vawesrasoih a");
    EXPECT_EQ(author.AsBytes().substr(338), "lksjadf as");
    // A memo column that holds no value must read as NULL, not as the empty text.
    EXPECT_TRUE(t.rows.IsNull(0, ColumnIndex(t.schema, "PROJ_PROP_CATEGORY")));
    EXPECT_EQ(t.rows.Get(0, ColumnIndex(t.schema, "PROJ_PROP_COMPANY")), Text("T"));
    EXPECT_EQ(t.rows.Get(0, ColumnIndex(t.schema, "PROJ_OPT_CURRENCY_SYMBOL")), Text("£"));
    EXPECT_EQ(t.rows.Get(0, ColumnIndex(t.schema, "PROJ_OPT_CALC_ACT_COSTS")), Int(1));
    EXPECT_EQ(t.rows.Get(0, ColumnIndex(t.schema, "PROJ_LAST_SAVED")), Text("2006-02-03 22:11:00"));

    const TValue ole = t.rows.Get(0, ColumnIndex(t.schema, "RESERVED_BINARY_DATA"));
    ASSERT_EQ(ole.Kind(), TValueKind::Blob);
    const std::string expected = jetfixture::ReadBytes(Path("test2BinData.dat"));
    // Checks the reference file's size first, so a missing or changed reference file fails before
    // the comparison.
    ASSERT_EQ(expected.size(), 22970u);
    // EXPECT_TRUE keeps gtest from printing both 22970-byte values when they differ.
    EXPECT_TRUE(ole.AsBytes() == expected) << "the OLE value differs from test2BinData.dat";

    const TTable numeric = Read("fixedNumericTestV2003.mdb", "test");
    EXPECT_EQ(numeric.rows.GetRow(0), (std::vector<TValue>{Text("some data"), Text("1"), Text("0"), Text("0"),
                                                           Text("4"), Text("-1"), Text("1")}));
}

TEST_F(JetStorageTest, EveryRowHasItsOrdinalAsKey)
{
    for (const char* file : {"compIndexTestV2003.mdb", "compIndexTestV1997.mdb"}) {
        SCOPED_TRACE(file);
        const TTable t = Read(file, "Table1");
        // 512 rows span several data pages, so the keys check that ordinals keep counting across
        // page boundaries.
        ASSERT_EQ(t.rows.RowCount(), 512u);
        for (std::size_t r = 0; r < 512; ++r)
            ASSERT_EQ(t.rows.Key(r), std::int64_t(r) + 1);
        EXPECT_EQ(t.rows.GetRow(0), (std::vector<TValue>{Int(19), Text("abc"), Text("def")}));
        // The last row's first column is NULL, read as the default TValue.
        EXPECT_EQ(t.rows.GetRow(511), (std::vector<TValue>{TValue(), Text("abc"), Text("efg")}));
    }
}

TEST_F(JetStorageTest, FindsUserTablesIgnoringCase)
{
    EXPECT_EQ(ListJetTables(Path("testV2003.mdb")), (std::vector<std::string>{"Table1", "Table2", "Table3", "Table4"}));
    EXPECT_EQ(ListJetTables(Path("indexTestV2003.mdb")), (std::vector<std::string>{"Table1", "Table2", "Table3"}));
    EXPECT_TRUE(ListJetTables(Path("empty2003.mdb")).empty());

    auto engine = OpenJetStorage(Path("testV2003.mdb"));
    // Lookup ignores case but returns the name as stored.
    EXPECT_EQ(engine->OpenTable("TABLE1").name, "Table1");
    struct Case { const char* file; const char* table; };
    // A table in an empty database, a system table and a name that differs only by a space must
    // all be refused.
    for (const Case c : {Case{"empty2003.mdb", "Cars"}, Case{"testV2003.mdb", "MSysObjects"},
                         Case{"testV2003.mdb", "Table 1"}}) {
        auto e = OpenJetStorage(Path(c.file));
        try {
            e->OpenTable(c.table);
            ADD_FAILURE() << c.table << " opened";
        } catch (const EDatabaseError& error) {
            // The error must name both the file path and the table name in single quotes.
            EXPECT_NE(error.Message().find(Path(c.file)), std::string::npos) << error.Message();
            EXPECT_NE(error.Message().find(std::string("'") + c.table + "'"), std::string::npos) << error.Message();
        }
    }
    TRowStore rows;
    // ReadAll on an engine with no table opened must throw.
    EXPECT_THROW(OpenJetStorage(Path("testV2003.mdb"))->ReadAll(rows), EDatabaseError);
}

TEST_F(JetStorageTest, WritesAreRefusedAndTheFileIsOpenReadOnly)
{
    const jetfixture::TScratch scratch;
    // The scratch copy is read-only, so a write that reached the file would fail there too; the
    // checks below require the engine to refuse every write itself first.
    const std::string path = jetfixture::ReadOnlyCopy("testV2003.mdb", scratch);
    auto engine = OpenJetStorage(path);
    EXPECT_TRUE(engine->IsReadOnly());
    engine->OpenTable("Table1");
    TRowStore rows;
    engine->ReadAll(rows);
    const std::vector<TValue> row = rows.GetRow(0);
    // Receives the key Insert would return; it is never read, since the insert must throw.
    std::int64_t key = 0;
    const std::string expected = std::string(kReadOnlyMessage) + " The file '" + path + "' is open read-only.";
    // Returns the error text, or "<written>" when the call does not throw, so a write that
    // succeeds shows up in the EXPECT_EQ output.
    const auto message = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const EDatabaseError& e) {
            return e.Message();
        }
        return std::string("<written>");
    };
    EXPECT_EQ(message([&] { engine->Insert(row, key); }), expected);
    EXPECT_EQ(message([&] { engine->Update(rows.Key(0), row, row); }), expected);
    EXPECT_EQ(message([&] { engine->Delete(rows.Key(0), row); }), expected);

    // Every descriptor this process holds on the file (ours and libmdb's)
    // was opened read-only.
    int seen = 0;
    // Linux-specific: each entry in /proc/self/fd is a link to a file this process has open.
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // The error_code overload keeps descriptors that cannot be resolved from throwing; they
        // fail the comparison and are skipped.
        if (std::filesystem::canonical(fd.path(), error) != std::filesystem::canonical(path))
            continue;
        std::ifstream info("/proc/self/fdinfo/" + fd.path().filename().string());
        std::string line;
        while (std::getline(info, line))
            if (line.rfind("flags:", 0) == 0) {
                // fdinfo prints the open flags in octal, hence base 8; only the access mode bits
                // are compared.
                EXPECT_EQ(std::stoi(line.substr(6), nullptr, 8) & O_ACCMODE, O_RDONLY);
                ++seen;
            }
    }
    // At least two descriptors, the engine's own and libmdb's, must be found open on the file.
    EXPECT_GE(seen, 2);
}
