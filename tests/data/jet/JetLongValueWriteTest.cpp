// Memo and OLE values of any length written into genuine Access files: kept
// in the row while short, on long-value pages of their own or shared ones
// when longer, chained over several pages when longer than a page. After
// every write on a copy of a fixture the checker finds what it found on the
// fixture, and a fresh engine reads the new value and every other value as
// before. The rows of a replaced value are freed: repeated edits do not
// make the file use ever more pages. Jet 4 text goes into its compressed
// form where the column allows it, which the fixtures prove by their own
// stored values.

#include "Exception.h"
#include "JetPageCommit.h"
#include "JetCatalog.h"
#include "JetCheck.h"
#include "JetCommit.h"
#include "FileIdentity.h"
#include "JetFixtureTables.h"
#include "JetFixtures.h"
#include "JetLongValue.h"
#include "JetLongWrite.h"
#include "JetStorage.h"
#include "JetTableReader.h"

#include <cerrno>
#include <functional>
#include <random>

namespace {

using jetfixture::Path;

// `piece` repeated until the text holds at least `bytes` bytes of UTF-8.
std::string Repeat(const std::string& piece, std::size_t bytes)
{
    std::string text;
    while (text.size() < bytes)
        text += piece;
    return text;
}

// Bytes of every value, zeros and 0xFF among them, from a fixed seed.
std::string Binary(std::size_t size)
{
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& b : bytes)
        b = char(random() % 256);
    return bytes;
}

const TJetLayout& LayoutOf(const std::string& path)
{
    return JetLayout(jetfixture::ReadBytes(path)[0x14] == 0 ? TJetVersion::Jet3 : TJetVersion::Jet4);
}

// The pages of the file that its map of free pages does not mark free.
std::size_t UsedPages(const std::string& path)
{
    TJetFile file(path);
    file.SetLayout(LayoutOf(path));
    return file.PageCount() - ReadJetUsageMap(file, 1, 1u << 8, nullptr, true).size();
}

// The stored bytes of column `name` in every live row of `table`.
std::vector<std::string> StoredFields(const std::string& path, const std::string& table, const std::string& name)
{
    TJetFile file(path);
    file.SetLayout(LayoutOf(path));
    TJetLibmdb libmdb(path);
    std::vector<std::string> stored;
    for (const TJetCatalogTable& t : ReadJetCatalog(file, libmdb)) {
        if (t.name != table)
            continue;
        const TJetTableDef def = ReadJetTable(file, libmdb, t.page);
        std::size_t column = def.columns.size();
        for (std::size_t c = 0; c < def.columns.size(); ++c)
            if (def.columns[c].name == name)
                column = c;
        TJetTableReader reader(file, libmdb, def);
        reader.ForEachRow([&](const std::vector<TJetField>& fields) {
            stored.emplace_back(fields[column].data.begin(), fields[column].data.end());
        });
    }
    return stored;
}

} // namespace

TEST(JetLongValueWrite, ValuesOfEveryLengthAreWrittenAndReadBack)
{
    struct TCase {
        const char* name;
        const char* fixture;
        const char* table;
        const char* column;
        TValue value;
    };
    const std::string several = Repeat("Grüße, € und 漢字 — ", 30000); // about 12,000 characters
    const TCase cases[] = {
        {"Jet 4 memo just past the row", "test2V2003.mdb", "MSP_PROJECTS", "PROJ_PROP_COMPANY",
         TValue::Text(Repeat("0123456789", 40))},
        {"Jet 4 memo filling a page", "test2V2003.mdb", "MSP_PROJECTS", "PROJ_PROP_COMPANY",
         TValue::Text(std::string(2038, 'p'))},
        {"Jet 4 memo just over a page", "test2V2003.mdb", "MSP_PROJECTS", "PROJ_PROP_COMPANY",
         TValue::Text(std::string(2039, 'q'))},
        {"Jet 4 memo over several pages, other characters", "test2V2003.mdb", "MSP_PROJECTS", "PROJ_PROP_AUTHOR",
         TValue::Text(several)},
        {"Jet 4 long memo made short", "test2V2003.mdb", "MSP_PROJECTS", "PROJ_PROP_AUTHOR", TValue::Text("short")},
        {"Jet 4 long memo made NULL", "test2V2003.mdb", "MSP_PROJECTS", "PROJ_PROP_AUTHOR", TValue()},
        {"Jet 4 OLE value over several pages", "test2V2003.mdb", "MSP_PROJECTS", "RESERVED_BINARY_DATA",
         TValue::Blob(Binary(10000))},
        {"Jet 4 small OLE value", "test2V2003.mdb", "MSP_PROJECTS", "RESERVED_BINARY_DATA", TValue::Blob(Binary(20))},
        {"Jet 4 memo of another table", "fixedNumericTestV2003.mdb", "test", "col1",
         TValue::Text(Repeat("A memo of many lines.\n", 9000))},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        jetfixture::TScratch scratch;
        const std::string path = scratch.Path("cars.mdb");
        jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path(c.fixture)));
        jetfixture::TOpenedTable o = jetfixture::OpenTableRead(path, c.table);
        const std::size_t column = ColumnIndex(o.schema, c.column);
        ASSERT_FALSE(o.schema.columns[column].readOnly);
        std::vector<TValue> after = o.rows.GetRow(0);
        ASSERT_FALSE(after[column] == c.value);
        after[column] = c.value;
        try {
            EXPECT_EQ(o.engine->Update(o.rows.Key(0), o.rows.GetRow(0), after)[column], c.value);
        } catch (const EDatabaseError& e) {
            ADD_FAILURE() << e.Message();
            continue;
        }
        EXPECT_EQ(JetProblemTexts(path), JetProblemTexts(Path(c.fixture)));
        const jetfixture::TOpenedTable fresh = jetfixture::OpenTableRead(path, c.table);
        ASSERT_EQ(fresh.rows.RowCount(), o.rows.RowCount());
        for (std::size_t r = 0; r < o.rows.RowCount(); ++r)
            for (std::size_t k = 0; k < o.schema.columns.size(); ++k)
                EXPECT_EQ(fresh.rows.Get(r, k), r == 0 && k == column ? c.value : o.rows.Get(r, k))
                    << "row " << r << ", column " << k;
    }
}

// Every edit frees the rows of the value it replaces, so a memo rewritten
// again and again, longer and shorter, keeps to the pages it needed at its
// longest; without the freeing each long edit would take new pages.
TEST(JetLongValueWrite, RepeatedEditsReuseThePagesTheyFree)
{
    jetfixture::TScratch scratch;
    const std::string path = scratch.Path("cars.mdb");
    jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path("test2V2003.mdb")));
    jetfixture::TOpenedTable o = jetfixture::OpenTableRead(path, "MSP_PROJECTS");
    const std::size_t author = ColumnIndex(o.schema, "PROJ_PROP_AUTHOR");
    const std::size_t company = ColumnIndex(o.schema, "PROJ_PROP_COMPANY");
    const std::size_t lengths[] = {9000, 300, 5000, 100, 9000, 7000, 2000, 9000};
    std::vector<TValue> current = o.rows.GetRow(0);
    std::size_t usedAfterFirstRound = 0;
    for (int round = 0; round < 4; ++round) {
        for (const std::size_t length : lengths) {
            std::vector<TValue> next = current;
            next[author] = TValue::Text(Repeat(std::to_string(round) + "ab€", length));
            next[company] = TValue::Text(Repeat("c", length / 3));
            current = o.engine->Update(o.rows.Key(0), current, next);
        }
        if (round == 0)
            usedAfterFirstRound = UsedPages(path);
    }
    EXPECT_EQ(UsedPages(path), usedAfterFirstRound);
    // At their longest the two memos take 12,000 and 6,000 bytes: five
    // 4 KiB pages, and a few more where they share pages with room.
    EXPECT_LE(UsedPages(path), UsedPages(Path("test2V2003.mdb")) + 7);
    EXPECT_EQ(JetProblemTexts(path), JetProblemTexts(Path("test2V2003.mdb")));
    const jetfixture::TOpenedTable fresh = jetfixture::OpenTableRead(path, "MSP_PROJECTS");
    EXPECT_EQ(fresh.rows.Get(0, author), current[author]);
    EXPECT_EQ(fresh.rows.Get(0, company), current[company]);
}

// The fixtures prove which Jet 4 columns hold compressed text: every stored
// text value that starts with the mark FF FE lies in a text column whose
// byte after the flags has bit 0x01, and memo columns hold compressed values
// whatever that byte says (none of the fixtures' memo columns has the bit).
TEST(JetLongValueWrite, CompressedTextLiesOnlyInColumnsMarkedForIt)
{
    int compressedTexts = 0, compressedMemos = 0;
    for (const std::string& name : jetfixture::Files()) {
        const std::string path = Path(name);
        if (LayoutOf(path).version != TJetVersion::Jet4)
            continue;
        TJetFile file(path);
        file.SetLayout(LayoutOf(path));
        TJetLibmdb libmdb(path);
        for (const TJetCatalogTable& t : ReadJetCatalog(file, libmdb)) {
            const TJetTableDef def = ReadJetTable(file, libmdb, t.page);
            TJetTableReader reader(file, libmdb, def);
            TJetPageCache cache(file);
            reader.ForEachRow([&](const std::vector<TJetField>& fields) {
                for (std::size_t c = 0; c < def.columns.size(); ++c) {
                    const TJetColumn& column = def.columns[c];
                    if ((column.type != kJetText && column.type != kJetMemo) || !fields[c].present)
                        continue;
                    const std::string stored = column.type == kJetText
                                                   ? std::string(fields[c].data.begin(), fields[c].data.end())
                                                   : ReadJetLongValue(fields[c].data, cache, file);
                    if (stored.size() < 2 || stored.compare(0, 2, "\xFF\xFE") != 0)
                        continue;
                    EXPECT_TRUE(column.compressible) << name << " " << t.name << "." << column.name;
                    ++(column.type == kJetText ? compressedTexts : compressedMemos);
                }
            });
        }
    }
    EXPECT_GT(compressedTexts, 100);
    EXPECT_GT(compressedMemos, 0);
}

// Text of U+0001 to U+00FF goes into the compressed form in a column that
// allows it and reads back through the engine; other text, and text in a
// column that does not allow it, is stored as UCS-2.
TEST(JetLongValueWrite, TextIsCompressedWhereTheColumnAllowsIt)
{
    struct TCase {
        const char* name;
        const char* fixture;
        const char* table;
        const char* column;
        const char* text;
        std::string stored; // the stored bytes, after the 12-byte header of a memo
    };
    using namespace std::string_literals;
    const TCase cases[] = {
        {"Latin-1 text, column marked", "delTestV2003.mdb", "Table", "b", "Grüße", "\xFF\xFEGr\xFC\xDF" "e"s},
        {"other text, column marked", "delTestV2003.mdb", "Table", "b", "€ 漢", "\xAC\x20\x20\x00\x22\x6F"s},
        {"Latin-1 text, column not marked", "test2V2003.mdb", "MSP_PROJECTS", "PROJ_OPT_CURRENCY_SYMBOL", "Fr.",
         "F\0r\0.\0"s},
        {"Latin-1 memo", "fixedNumericTestV2003.mdb", "test", "col1", "plain", "\xFF\xFEplain"s},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        jetfixture::TScratch scratch;
        const std::string path = scratch.Path("cars.mdb");
        jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path(c.fixture)));
        jetfixture::TOpenedTable o = jetfixture::OpenTableRead(path, c.table);
        const std::size_t column = ColumnIndex(o.schema, c.column);
        std::vector<TValue> after = o.rows.GetRow(0);
        after[column] = TValue::Text(c.text);
        o.engine->Update(o.rows.Key(0), o.rows.GetRow(0), after);
        const std::string stored = StoredFields(path, c.table, c.column).front();
        EXPECT_EQ(o.schema.columns[column].type == ftMemo ? stored.substr(12) : stored, c.stored);
        EXPECT_EQ(jetfixture::OpenTableRead(path, c.table).rows.Get(0, column), TValue::Text(c.text));
        EXPECT_EQ(JetProblemTexts(path), JetProblemTexts(Path(c.fixture)));
    }
}

// No user table of the Access 97 fixtures has a memo or OLE column, so the
// Jet 3 pages are proven below the engine: values stored on a copy of a
// Jet 3 fixture and committed read back whole, the checker finds what it
// found, and freeing them gives every page back.
TEST(JetLongValueWrite, Jet3LongValuePagesReadBackAndAreGivenBack)
{
    jetfixture::TScratch scratch;
    const std::string path = scratch.Path("cars.mdb");
    jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path("testV1997.mdb")));
    const std::size_t usedBefore = UsedPages(path);
    const std::vector<std::string> values = {std::string(100, 'a'), Binary(2036), Binary(2037), Binary(9000)};

    const auto commit = [&](const std::function<void(TJetLongValueWriter&)>& write) {
        const TFileIdentity identity = *FileIdentityOf(path);
        TJetWriteLock lock(path, identity);
        TJetFile file(path);
        file.SetLayout(LayoutOf(path));
        TJetPageSet pages(file);
        TJetLongValueWriter writer(pages);
        write(writer);
        writer.Finish();
        CommitJetPages(path, lock, file.Layout().pageSize, pages.Images(), [](const std::string&) {});
    };
    std::vector<std::vector<std::uint8_t>> fields;
    commit([&](TJetLongValueWriter& writer) {
        for (const std::string& v : values)
            fields.push_back(writer.Store(TJetBytes(reinterpret_cast<const std::uint8_t*>(v.data()), v.size())));
    });
    EXPECT_GT(UsedPages(path), usedBefore);
    {
        TJetFile file(path);
        file.SetLayout(LayoutOf(path));
        TJetPageCache cache(file);
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_TRUE(ReadJetLongValue(fields[i], cache, file) == values[i]) << "value " << i;
    }
    EXPECT_EQ(JetProblemTexts(path), JetProblemTexts(Path("testV1997.mdb")));

    commit([&](TJetLongValueWriter& writer) {
        for (const std::vector<std::uint8_t>& field : fields)
            writer.Free(field);
    });
    EXPECT_EQ(UsedPages(path), usedBefore);
    EXPECT_EQ(JetProblemTexts(path), JetProblemTexts(Path("testV1997.mdb")));
}

// A long value that makes the file grow is written all or nothing too: a
// commit that fails at any step before the rename leaves the file byte for
// byte as it was, and the engine writes the value on the next try.
TEST(JetLongValueWrite, AFailedCommitOfAGrowingFileLeavesItAsItWas)
{
    jetfixture::TScratch scratch;
    const std::string path = scratch.Path("cars.mdb");
    const std::string original = jetfixture::ReadBytes(Path("fixedNumericTestV2003.mdb"));
    jetfixture::WriteBytes(path, original);
    jetfixture::TOpenedTable o = jetfixture::OpenTableRead(path, "test");
    const std::size_t column = ColumnIndex(o.schema, "col1");
    std::vector<TValue> after = o.rows.GetRow(0);
    after[column] = TValue::Text(Repeat("€ a memo over several pages ", 60000));
    for (const TJetCommitStep failing : {TJetCommitStep::Clone, TJetCommitStep::WritePage, TJetCommitStep::Check,
                                         TJetCommitStep::FlushCopy, TJetCommitStep::Rename}) {
        SCOPED_TRACE(int(failing));
        SetJetCommitFault([&](TJetCommitStep step) { return step == failing ? EIO : 0; });
        EXPECT_THROW(o.engine->Update(o.rows.Key(0), o.rows.GetRow(0), after), EDatabaseError);
        SetJetCommitFault(nullptr);
        EXPECT_TRUE(jetfixture::ReadBytes(path) == original);
    }
    o.engine->Update(o.rows.Key(0), o.rows.GetRow(0), after);
    EXPECT_GT(jetfixture::ReadBytes(path).size(), original.size());
    EXPECT_EQ(jetfixture::OpenTableRead(path, "test").rows.Get(0, column), after[column]);
    EXPECT_EQ(JetProblemTexts(path), JetProblemTexts(Path("fixedNumericTestV2003.mdb")));
}

// A value that would grow the file beyond the 2 GB Access opens is refused
// with a text saying so, and the file stays as it was. The file is a
// fixture made that large with empty space at its end (a sparse file).
TEST(JetLongValueWrite, AFileIsNeverGrownBeyondWhatAccessOpens)
{
    jetfixture::TScratch scratch;
    const std::string path = scratch.Path("cars.mdb");
    jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path("fixedNumericTestV2003.mdb")));
    const std::uintmax_t size = (2ull << 30) - 4 * 4096; // four pages below the limit
    std::filesystem::resize_file(path, size);
    jetfixture::TOpenedTable o = jetfixture::OpenTableRead(path, "test");
    const std::size_t column = ColumnIndex(o.schema, "col1");
    std::vector<TValue> after = o.rows.GetRow(0);
    // About 3.5 MB: more than the pages the file's map marks free (its bits
    // beyond the fixture's end now lie inside the file) and the four left.
    after[column] = TValue::Text(Repeat("€ a memo over many pages ", 2000000));
    try {
        o.engine->Update(o.rows.Key(0), o.rows.GetRow(0), after);
        ADD_FAILURE() << "written";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find("would grow beyond the 2 GB an Access file may hold"), std::string::npos)
            << e.Message();
    }
    EXPECT_EQ(std::filesystem::file_size(path), size);
    EXPECT_TRUE(jetfixture::OpenTableRead(path, "test").rows.GetRow(0) == o.rows.GetRow(0));
}
