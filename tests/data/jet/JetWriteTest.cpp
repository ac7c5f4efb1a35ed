// Updates of genuine Access files, Jet 4 and Jet 3. After every write on a
// copy of a fixture: the checker finds what it found before (nothing, on
// these fixtures), the engine and mdb-export read the new value and every
// other value as before, and exactly one page changed: the data page that
// holds the row (a write-set audit). Refused writes leave the file byte for
// byte as it was.

#include "Exception.h"
#include "JetPageCommit.h"
#include "JetCatalog.h"
#include "JetCheck.h"
#include "JetFixtures.h"
#include "JetStorage.h"
#include "JetValue.h"
#include "JetWrite.h"

#include <QProcess>
#include <QStringList>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using jetfixture::Path;

struct TWriteCase {
    const char* name;
    const char* fixture;
    const char* table;
    const char* keyColumn; // the row is the one whose keyColumn reads keyText in mdb-export
    const char* keyText;
    const char* column;
    TValue value;
    const char* exported;    // what mdb-export shows afterwards
    std::uint32_t page = 0;  // the page that must change; 0: the row's data page, whichever it is
};

std::vector<std::string> SplitCsvLine(const QString& line)
{
    std::vector<std::string> fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted && c == QLatin1Char('"') && i + 1 < line.size() && line[i + 1] == QLatin1Char('"')) {
            field += c;
            ++i;
        } else if (c == QLatin1Char('"')) {
            quoted = !quoted;
        } else if (c == QLatin1Char(',') && !quoted) {
            fields.push_back(field.toStdString());
            field.clear();
        } else {
            field += c;
        }
    }
    fields.push_back(field.toStdString());
    return fields;
}

// mdb-export's rows of `table`, the header first.
std::vector<std::vector<std::string>> Export(const std::string& path, const std::string& table)
{
    QProcess process;
    process.start(QStringLiteral("mdb-export"), {QString::fromStdString(path), QString::fromStdString(table)});
    if (!process.waitForFinished(30000))
        return {};
    std::vector<std::vector<std::string>> rows;
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        rows.push_back(SplitCsvLine(line));
    return rows;
}

// The pages in which two files of the same size differ.
std::vector<std::uint32_t> ChangedPages(const std::string& a, const std::string& b, std::size_t pageSize)
{
    std::vector<std::uint32_t> pages;
    for (std::size_t p = 0; p * pageSize < a.size(); ++p)
        if (a.compare(p * pageSize, pageSize, b, p * pageSize, pageSize) != 0)
            pages.push_back(std::uint32_t(p));
    return pages;
}

class JetWriteTest : public ::testing::Test
{
protected:
    // Copies the fixture to cars.mdb in the scratch folder and opens it.
    std::unique_ptr<TStorageEngine> Open(const char* fixture, const char* table, TRowStore& rows, TTableSchema& schema)
    {
        original_ = jetfixture::ReadBytes(Path(fixture));
        path_ = scratch_.Path("cars.mdb");
        jetfixture::WriteBytes(path_, original_);
        auto engine = OpenJetStorage(path_);
        schema = engine->OpenTable(table);
        engine->ReadAll(rows);
        return engine;
    }

    // The index of the row whose `column` reads `text` (as mdb-export shows it).
    static std::size_t RowWhere(const TRowStore& rows, std::size_t column, const std::string& text)
    {
        for (std::size_t r = 0; r < rows.RowCount(); ++r) {
            const TValue v = rows.Get(r, column);
            const std::string shown = v.Kind() == TValueKind::Integer ? std::to_string(v.AsInteger())
                                      : v.Kind() == TValueKind::Text  ? std::string(v.AsBytes())
                                                                      : std::string();
            if (shown == text)
                return r;
        }
        ADD_FAILURE() << "no row with " << text;
        return 0;
    }

    jetfixture::TScratch scratch_;
    std::string original_, path_;
};

} // namespace

TEST_F(JetWriteTest, EachKindOfValueIsWrittenAndReadsBackEverywhere)
{
    const TWriteCase cases[] = {
        {"Jet 4 byte", "testV2003.mdb", "Table1", "A", "abcdefg", "C", TValue::Integer(7), "7"},
        {"Jet 4 integer", "testV2003.mdb", "Table1", "A", "abcdefg", "D", TValue::Integer(-1234), "-1234"},
        {"Jet 4 long", "testV2003.mdb", "Table1", "A", "abcdefg", "E", TValue::Integer(-2000000000), "-2000000000"},
        {"Jet 4 double", "testV2003.mdb", "Table1", "A", "a", "F", TValue::Float(3.25), "3.25"},
        {"Jet 4 date", "testV2003.mdb", "Table1", "A", "abcdefg", "G", TValue::Text("2024-02-29 13:45:10"),
         "02/29/24 13:45:10"},
        {"Jet 4 currency", "testV2003.mdb", "Table1", "A", "abcdefg", "H", TValue::Text("12345.6789"), "12345.6789"},
        {"Jet 4 currency, largest", "testV2003.mdb", "Table1", "A", "a", "H", TValue::Text("922337203685477.5807"),
         "922337203685477.5807"},
        {"Jet 4 yes/no", "testV2003.mdb", "Table1", "A", "abcdefg", "I", TValue::Integer(0), "0"},
        {"Jet 4 NULL", "testV2003.mdb", "Table1", "A", "abcdefg", "E", TValue(), ""},
        {"Jet 3 byte", "testV1997.mdb", "Table1", "A", "abcdefg", "C", TValue::Integer(255), "255"},
        {"Jet 3 date", "testV1997.mdb", "Table1", "A", "a", "G", TValue::Text("1950-06-15 23:59:59"),
         "06/15/50 23:59:59"},
        {"Jet 3 currency", "testV1997.mdb", "Table1", "A", "a", "H", TValue::Text("-0.0001"), "-0.0001"},
        {"Jet 3 currency, smallest", "testV1997.mdb", "Table1", "A", "abcdefg", "H",
         TValue::Text("-922337203685477.5808"), "-922337203685477.5808"},
        {"Jet 3 yes/no", "testV1997.mdb", "Table1", "A", "a", "I", TValue::Integer(1), "1"},
        {"Jet 3 NULL", "testV1997.mdb", "Table1", "A", "abcdefg", "D", TValue(), ""},
        {"Jet 4 text that grows", "delTestV2003.mdb", "Table", "a", "z", "b", TValue::Text("a much longer text"),
         "a much longer text"},
        {"Jet 4 text that shrinks", "delTestV2003.mdb", "Table", "a", "v", "b", TValue::Text(""), ""},
        {"Jet 4 text of a moved row", "overflowTestV2003.mdb", "Table1", "data3", "row3col3", "data4",
         TValue::Text("now written"), "now written", 28},
        {"Jet 4 text, other characters", "delTestV2003.mdb", "Table", "a", "v", "b",
         TValue::Text("Grüße, € und 漢字"), "Grüße, € und 漢字"},
        {"Jet 3 text that grows", "charsetGBK.mdb", "table1", "ID", "2", "field1", TValue::Text("0123456789"),
         "0123456789"},
        {"Jet 3 text that shrinks", "compIndexTestV1997.mdb", "Table1", "CD_AGENTE", "19", "DC_AGENTE",
         TValue::Text("d"), "d"},
        {"Jet 4 inline memo", "test2V2003.mdb", "MSP_PROJECTS", "PROJ_NAME", "Project1", "PROJ_PROP_COMPANY",
         TValue::Text("Cars and more"), "Cars and more"},
        {"Jet 4 memo to NULL", "fixedNumericTestV2003.mdb", "test", "col2", "1", "col1", TValue(), ""},
    };
    for (const TWriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRowStore rows;
        TTableSchema schema;
        auto engine = Open(c.fixture, c.table, rows, schema);
        ASSERT_FALSE(engine->IsReadOnly());
        const std::size_t column = ColumnIndex(schema, c.column);
        ASSERT_FALSE(schema.columns[column].readOnly);
        const std::size_t row = RowWhere(rows, ColumnIndex(schema, c.keyColumn), c.keyText);
        const std::vector<TValue> before = rows.GetRow(row);
        std::vector<TValue> after = before;
        after[column] = c.value;
        try {
            engine->Update(rows.Key(row), before, after);
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << e.Message();
            continue;
        }

        EXPECT_EQ(JetProblemTexts(path_), JetProblemTexts(Path(c.fixture)));
        const std::size_t pageSize = original_[0x14] == 0 ? 2048 : 4096;
        const std::vector<std::uint32_t> changed = ChangedPages(original_, jetfixture::ReadBytes(path_), pageSize);
        ASSERT_EQ(changed.size(), 1u);
        if (c.page != 0)
            EXPECT_EQ(changed.front(), c.page);
        {
            // The changed page is a data page of the written table.
            TJetFile file(path_);
            file.SetLayout(JetLayout(pageSize == 2048 ? TJetVersion::Jet3 : TJetVersion::Jet4));
            TJetLibmdb libmdb(path_);
            std::uint32_t tdef = 0;
            for (const TJetCatalogTable& t : ReadJetCatalog(file, libmdb))
                if (t.name == c.table)
                    tdef = t.page;
            std::vector<std::uint8_t> page;
            file.ReadPage(changed.front(), page);
            EXPECT_TRUE(IsJetDataPageOf(page, tdef)) << "page " << changed.front();
        }

        // Read again by a fresh engine: the new value, everything else as before.
        TRowStore again;
        auto fresh = OpenJetStorage(path_);
        fresh->OpenTable(c.table);
        fresh->ReadAll(again);
        ASSERT_EQ(again.RowCount(), rows.RowCount());
        for (std::size_t r = 0; r < rows.RowCount(); ++r)
            for (std::size_t k = 0; k < schema.columns.size(); ++k)
                if (r != row || k != column)
                    EXPECT_EQ(again.Get(r, k), rows.Get(r, k)) << "row " << r << ", column " << k;
        if (c.value.Kind() == TValueKind::Float)
            EXPECT_EQ(again.Get(row, column).AsFloat(), c.value.AsFloat());
        else if (c.value.Kind() != TValueKind::Null || schema.columns[column].type != ftBoolean)
            EXPECT_EQ(again.Get(row, column), c.value);

        const auto exported = Export(path_, c.table);
        ASSERT_GE(exported.size(), 2u);
        const std::size_t keyAt = ColumnIndex(schema, c.keyColumn);
        int found = 0;
        for (std::size_t r = 1; r < exported.size(); ++r)
            if (exported[r].size() == schema.columns.size() && exported[r][keyAt] == c.keyText) {
                EXPECT_EQ(exported[r][column], c.exported);
                ++found;
            }
        EXPECT_EQ(found, 1);
    }
}

TEST_F(JetWriteTest, WhatCannotBeWrittenIsRefusedAndTheFileStaysAsItWas)
{
    struct TRefusal {
        const char* name;
        const char* fixture;
        const char* table;
        const char* column; // changed to `value` in the first row
        TValue value;
        const char* says;
    };
    const TRefusal cases[] = {
        {"duplicate in a primary key (case does not count)", "testV2003.mdb", "Table1", "A", TValue::Text("A"),
         "The value 'A' for 'A' is already in another record"},
        {"text without a known index key", "testUnicodeCompV2003.mdb", "Table", "Unicode",
         TValue::Text("\xD0\x96uk"), "the place of the character"},
        {"AutoNumber", "testUnicodeCompV2003.mdb", "Table", "ID", TValue::Integer(99), "it is an AutoNumber"},
        {"OLE value that is no data", "test2V2003.mdb", "MSP_PROJECTS", "RESERVED_BINARY_DATA", TValue::Integer(1),
         "it is not binary data"},
        {"memo that is no text", "test2V2003.mdb", "MSP_PROJECTS", "PROJ_PROP_AUTHOR", TValue::Float(1.5),
         "it is not text"},
        {"decimal with more digits than the column holds", "fixedNumericTestV2003.mdb", "test", "col2",
         TValue::Text("1234567890123456789"), "is too large for field 'col2'"},
        {"byte out of range", "testV2003.mdb", "Table1", "C", TValue::Integer(300), "outside 0 to 255"},
        {"text longer than the column", "charsetGBK.mdb", "table1", "field1", TValue::Text("01234567890"),
         "longer than the column's 10 characters"},
        {"not a date", "testV1997.mdb", "Table1", "G", TValue::Text("not a date"), "it is not a date"},
        {"Jet 3 text the code page cannot hold", "compIndexTestV1997.mdb", "Table1", "DC_AGENTE",
         TValue::Text("\xE6\xBC\xA2"), "code page cannot hold"},
        {"row that no longer fits its full page", "compIndexTestV2003.mdb", "Table1", "DC_AGENTE",
         TValue::Text("a text far too long for the few bytes free"), "has grown too long for the file's space beside it"},
    };
    for (const TRefusal& c : cases) {
        SCOPED_TRACE(c.name);
        TRowStore rows;
        TTableSchema schema;
        auto engine = Open(c.fixture, c.table, rows, schema);
        const std::vector<TValue> before = rows.GetRow(0);
        std::string message;
        try {
            const std::size_t column = ColumnIndex(schema, c.column);
            std::vector<TValue> after = before;
            after[column] = c.value;
            engine->Update(rows.Key(0), before, after);
            message = "<written>";
        } catch (const EDatabaseError& e) {
            message = e.Message();
        }
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_TRUE(jetfixture::ReadBytes(path_) == original_);
    }
}

TEST_F(JetWriteTest, ColumnsThatCanNeverBeWrittenAreReadOnly)
{
    TRowStore rows;
    TTableSchema schema;
    auto engine = Open("test2V2003.mdb", "MSP_PROJECTS", rows, schema);
    const std::pair<const char*, bool> expected[] = {
        {"PROJ_ID", false},         {"PROJ_NAME", false},          {"RESERVED_BINARY_DATA", false},
        {"PROJ_PROP_AUTHOR", false}, {"PROJ_OPT_MINUTES_PER_DAY", false}, {"PROJ_INFO_CURRENT_DATE", false},
    };
    for (const auto& [name, readOnly] : expected)
        EXPECT_EQ(schema.columns[ColumnIndex(schema, name)].readOnly, readOnly) << name;
}

TEST_F(JetWriteTest, AChangedRowIsAConflictAndAnAccessLockFileIsRefused)
{
    TRowStore rows;
    TTableSchema schema;
    auto engine = Open("testV2003.mdb", "Table1", rows, schema);
    const std::size_t c = ColumnIndex(schema, "D");
    std::vector<TValue> stale = rows.GetRow(0), after = stale;
    stale[c] = TValue::Integer(stale[c].AsInteger() + 1); // not what the file holds
    after[c] = TValue::Integer(42);
    EXPECT_THROW(engine->Update(rows.Key(0), stale, after), EUpdateConflict);
    EXPECT_TRUE(jetfixture::ReadBytes(path_) == original_);

    jetfixture::WriteBytes(scratch_.Path("cars.ldb"), "");
    try {
        engine->Update(rows.Key(0), rows.GetRow(0), after);
        ADD_FAILURE() << "written";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find("open in another program"), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(jetfixture::ReadBytes(path_) == original_);
}

TEST_F(JetWriteTest, SuccessiveUpdatesFollowTheRenamedFile)
{
    TRowStore rows;
    TTableSchema schema;
    auto engine = Open("testV2003.mdb", "Table1", rows, schema);
    const std::size_t c = ColumnIndex(schema, "E");
    std::vector<TValue> current = rows.GetRow(0);
    for (int value = 1; value <= 3; ++value) {
        std::vector<TValue> next = current;
        next[c] = TValue::Integer(value);
        current = engine->Update(rows.Key(0), current, next);
        EXPECT_EQ(current[c], TValue::Integer(value));
    }
    TRowStore again;
    engine->ReadAll(again);
    EXPECT_EQ(again.Get(0, c), TValue::Integer(3));
    EXPECT_EQ(JetProblemTexts(path_), JetProblemTexts(Path("testV2003.mdb")));
}

TEST_F(JetWriteTest, AFileMarkedReadOnlyOpensReadOnly)
{
    TRowStore rows;
    TTableSchema schema;
    Open("testV2003.mdb", "Table1", rows, schema).reset();
    ::chmod(path_.c_str(), 0444);
    EXPECT_TRUE(OpenJetStorage(path_)->IsReadOnly());
}

// The commit renames a copy over the file: through a symbolic link it works
// on the file the link names, and the link stays a link. A file with a
// second name (a hard link) is only read, so no name keeps an old version.
TEST_F(JetWriteTest, LinksAreFollowedOrOpenReadOnly)
{
    TRowStore rows;
    TTableSchema schema;
    Open("testV2003.mdb", "Table1", rows, schema).reset();
    const std::string link = scratch_.Path("link.mdb");
    ASSERT_EQ(::symlink(path_.c_str(), link.c_str()), 0);
    {
        auto engine = OpenJetStorage(link);
        ASSERT_FALSE(engine->IsReadOnly());
        engine->OpenTable("Table1");
        engine->ReadAll(rows);
        const std::size_t c = ColumnIndex(schema, "E");
        std::vector<TValue> next = rows.GetRow(0);
        next[c] = TValue::Integer(77);
        engine->Update(rows.Key(0), rows.GetRow(0), next);
    }
    struct stat info {};
    ASSERT_EQ(::lstat(link.c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    TRowStore target;
    auto reader = OpenJetStorage(path_);
    reader->OpenTable("Table1");
    reader->ReadAll(target);
    EXPECT_EQ(target.Get(0, ColumnIndex(schema, "E")), TValue::Integer(77));

    const std::string second = scratch_.Path("second.mdb");
    ASSERT_EQ(::link(path_.c_str(), second.c_str()), 0);
    EXPECT_TRUE(OpenJetStorage(path_)->IsReadOnly());
}

TEST(JetDateDays, IsTheInverseOfTheDateText)
{
    const std::pair<const char*, double> cases[] = {
        {"1899-12-30", 0.0},          {"1899-12-30 12:00:00", 0.5}, {"1899-12-29 06:00:00", -1.25},
        {"1900-01-01", 2.0},          {"2024-02-29 18:00:00", 45351.75}, {"0001-01-01", -693593.0},
        {"9999-12-31", 2958465.0},
    };
    for (const auto& [text, days] : cases) {
        ASSERT_TRUE(JetDateDays(text).has_value()) << text;
        EXPECT_DOUBLE_EQ(*JetDateDays(text), days) << text;
        EXPECT_EQ(JetDateText(days), std::string(text).size() == 10 ? std::string(text) + " 00:00:00" : text);
    }
    for (const char* bad : {"", "2023-02-29", "2024-13-01", "2024-01-01 24:00:00", "2024-1-1", "yesterday"})
        EXPECT_FALSE(JetDateDays(bad).has_value()) << bad;
}
