// New and deleted records on copies of the genuine fixtures. After every
// write: the checker finds what it found on the fixture (it compares the
// definition's row count and AutoNumber counter with the rows, and checks
// the page maps and long values), a second engine reads the rows expected,
// and every index holds exactly the keys of the rows. Refused writes leave
// the file byte for byte as it was.

#include "JetPageCommit.h"
#include "JetCheck.h"
#include "JetFixtureTables.h"
#include "JetIndexCheck.h"
#include "JetStorage.h"

#include <random>
#include <set>

namespace {

using jetfixture::IndexMismatches;
using jetfixture::Path;

struct TCopy {
    jetfixture::TScratch scratch;
    std::string path;
    std::vector<std::string> problems;
    explicit TCopy(const std::string& fixture) : path(scratch.Path(fixture))
    {
        jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path(fixture)));
        problems = JetProblemTexts(path);
    }
    void ExpectSound() const
    {
        EXPECT_EQ(JetProblemTexts(path), problems);
        EXPECT_EQ(IndexMismatches(path), std::vector<std::string>());
    }
};

// A row as one comparable text, for a multiset model of a table.
std::string RowText(const std::vector<TValue>& row)
{
    std::string out;
    for (const TValue& v : row) {
        switch (v.Kind()) {
        case TValueKind::Null: out += "N|"; break;
        case TValueKind::Integer: out += "I" + std::to_string(v.AsInteger()) + "|"; break;
        case TValueKind::Float: out += "F" + std::to_string(v.AsFloat()) + "|"; break;
        default: out += "T" + std::string(v.AsBytes()) + "|"; break;
        }
    }
    return out;
}

} // namespace

TEST(JetInsert, NewRecordsGetTheNextAutoNumberAPlaceAndTheirIndexEntries)
{
    struct TCase {
        const char* fixture;
        const char* table;
        const char* textColumn;
        const char* text;
    };
    const TCase cases[] = {
        {"testV2003.mdb", "Table3", "b", "Ford Anglia"},      // empty table, no data page yet: a new page
        {"testV1997.mdb", "Table3", "b", "Ford Anglia"},      // the same in Access 97
        {"charsetGBK.mdb", "table1", "field1", "Fiat"},       // AutoNumber primary key, rows already there
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        TCopy copy(c.fixture);
        const jetfixture::TOpenedTable beforeTable = jetfixture::OpenTableRead(copy.path, c.table);
        const TTableSchema& schema = beforeTable.schema;
        const TRowStore& before = beforeTable.rows;
        std::size_t automatic = schema.columns.size();
        for (std::size_t k = 0; k < schema.columns.size(); ++k)
            if (schema.columns[k].autoIncrement)
                automatic = k;
        ASSERT_LT(automatic, schema.columns.size());
        std::int64_t largest = 0;
        for (std::size_t r = 0; r < before.RowCount(); ++r)
            largest = std::max(largest, before.Get(r, automatic).AsInteger());

        for (int n = 1; n <= 2; ++n) {
            auto engine = OpenJetStorage(copy.path);
            engine->OpenTable(c.table);
            std::vector<TValue> values(schema.columns.size());
            values[ColumnIndex(schema, c.textColumn)] = TValue::Text(c.text + std::to_string(n));
            std::int64_t key = 0;
            const std::vector<TValue> stored = engine->Insert(values, key);
            EXPECT_GT(stored[automatic].AsInteger(), largest);
            largest = stored[automatic].AsInteger();
            const jetfixture::TOpenedTable afterTable = jetfixture::OpenTableRead(copy.path, c.table);
            const TRowStore& after = afterTable.rows;
            ASSERT_EQ(after.RowCount(), before.RowCount() + std::size_t(n));
            EXPECT_EQ(after.GetRow(after.RowCount() - 1), stored);
            copy.ExpectSound();
        }
    }
}

TEST(JetInsert, ARecordGoesIntoATableOfFullPagesAndItsDescendingIndex)
{
    TCopy copy("compIndexTestV2003.mdb");
    const jetfixture::TOpenedTable beforeTable = jetfixture::OpenTableRead(copy.path, "Table1");
    const TTableSchema& schema = beforeTable.schema;
    const TRowStore& before = beforeTable.rows;
    for (const std::int64_t agent : {std::int64_t(99999), std::int64_t(4700), std::int64_t(-1)}) {
        auto engine = OpenJetStorage(copy.path);
        engine->OpenTable("Table1");
        std::vector<TValue> values(schema.columns.size());
        values[ColumnIndex(schema, "CD_AGENTE")] = TValue::Integer(agent);
        values[ColumnIndex(schema, "RS_AGENTE")] = TValue::Text("new agent");
        std::int64_t key = 0;
        engine->Insert(values, key);
        copy.ExpectSound();
    }
    EXPECT_EQ(jetfixture::OpenTableRead(copy.path, "Table1").rows.RowCount(), before.RowCount() + 3);
}

TEST(JetInsert, ADuplicateKeyOrAMissingRequiredValueIsRefusedAndTheFileStays)
{
    struct TCase {
        const char* name;
        TValue a;
        const char* says;
    };
    const TCase cases[] = {
        {"duplicate primary key", TValue::Text("ABCDEFG"), "The value 'ABCDEFG' for 'A' is already in another record"},
        {"empty primary key", TValue(), "The column 'A' cannot be left empty"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TCopy copy("testV2003.mdb");
        const std::string original = jetfixture::ReadBytes(copy.path);
        auto engine = OpenJetStorage(copy.path);
        const TTableSchema schema = engine->OpenTable("Table1");
        TRowStore rows;
        engine->ReadAll(rows);
        std::vector<TValue> values = rows.GetRow(0);
        values[ColumnIndex(schema, "A")] = c.a;
        values[ColumnIndex(schema, "B")] = TValue::Text("unique b");
        std::string message;
        try {
            std::int64_t key = 0;
            engine->Insert(values, key);
            message = "<written>";
        } catch (const EDatabaseError& e) {
            message = e.Message();
        }
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
        EXPECT_TRUE(jetfixture::ReadBytes(copy.path) == original);
    }
}

TEST(JetDelete, DeletedRecordsLeaveTheTableTheirIndexesAndTheirLongValues)
{
    struct TCase {
        const char* fixture;
        const char* table;
        std::vector<std::size_t> rows; // deleted one after the other, by position when read again
    };
    const TCase cases[] = {
        {"testV2003.mdb", "Table1", {1, 0}},                  // Jet 4: both rows, text primary key
        {"testV1997.mdb", "Table1", {0}},                     // Jet 3
        {"compIndexTestV2003.mdb", "Table1", {0, 255, 509}},  // first, middle and last
        {"test2V2003.mdb", "MSP_PROJECTS", {0}},              // a memo and an OLE value on long-value pages
        {"overflowTestV2003.mdb", "Table1", {2}},             // a row moved to another page
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fixture);
        TCopy copy(c.fixture);
        std::size_t count = jetfixture::OpenTableRead(copy.path, c.table).rows.RowCount();
        for (const std::size_t row : c.rows) {
            SCOPED_TRACE(row);
            auto engine = OpenJetStorage(copy.path);
            engine->OpenTable(c.table);
            TRowStore rows;
            engine->ReadAll(rows);
            const std::vector<TValue> gone = rows.GetRow(row);
            engine->Delete(rows.Key(row), gone);
            const jetfixture::TOpenedTable afterTable = jetfixture::OpenTableRead(copy.path, c.table);
            const TRowStore& after = afterTable.rows;
            ASSERT_EQ(after.RowCount(), --count);
            for (std::size_t r = 0; r < after.RowCount(); ++r)
                EXPECT_FALSE(after.GetRow(r) == gone);
            copy.ExpectSound();
        }
    }
}

// The pieces of a deleted record's memo and OLE values kept on long-value
// pages are deleted with it: every row their chains name is marked deleted.
TEST(JetDelete, TheLongValuesOfADeletedRecordAreFreed)
{
    TCopy copy("test2V2003.mdb");
    std::vector<TJetRowPointer> pieces;
    {
        TJetFile file(copy.path);
        file.SetLayout(JetLayout(TJetVersion::Jet4));
        TJetLibmdb libmdb(copy.path);
        const TJetTableDef table = ReadJetTable(file, libmdb, ReadJetCatalog(file, libmdb).front().page);
        TJetPageCache cache(file);
        TJetTableReader reader(file, libmdb, table);
        reader.ForEachRow([&](const std::vector<TJetField>& fields) {
            for (std::size_t c = 0; c < fields.size(); ++c) {
                const TJetColumn& column = table.columns[c];
                if ((column.type != kJetMemo && column.type != kJetOle) || !fields[c].present ||
                    fields[c].data.size() < 12 || (JetU32(fields[c].data, 0) & 0x80000000u))
                    continue;
                const bool chained = (JetU32(fields[c].data, 0) & 0x40000000u) == 0;
                for (std::uint32_t next = JetU32(fields[c].data, 4); next != 0;) {
                    pieces.push_back(JetRowPointer(next));
                    next = chained ? JetU32(JetPointedRow(cache, file.Layout(), JetRowPointer(next)), 0) : 0;
                }
            }
        });
    }
    ASSERT_GE(pieces.size(), 3u); // the 348-character memo and the OLE value's chain
    // A piece is freed when its row is flagged deleted, or when its page lost
    // every row and was given back to the file (zeroed).
    const auto deleted = [&](const TJetRowPointer& p) {
        TJetFile file(copy.path);
        file.SetLayout(JetLayout(TJetVersion::Jet4));
        std::vector<std::uint8_t> page;
        file.ReadPage(p.page, page);
        if (std::all_of(page.begin(), page.end(), [](std::uint8_t b) { return b == 0; }))
            return true;
        return (JetRowSlot(page, file.Layout(), p.row).flags & kJetRowDeleted) != 0;
    };
    for (const TJetRowPointer& p : pieces)
        EXPECT_FALSE(deleted(p));
    auto engine = OpenJetStorage(copy.path);
    engine->OpenTable("MSP_PROJECTS");
    TRowStore rows;
    engine->ReadAll(rows);
    engine->Delete(rows.Key(0), rows.GetRow(0));
    for (const TJetRowPointer& p : pieces)
        EXPECT_TRUE(deleted(p)) << p.page << "/" << int(p.row);
    copy.ExpectSound();
}

// A fixed random sequence of inserts, edits of the indexed column and
// deletes on the table with the two-level descending index, checked after
// every step against a model of the table (the multiset of its values),
// with the checker and the index keys rebuilt from the rows. Deletes of the
// rows whose key is NULL empty the tail leaf, so the root gives up a child
// and, at last, becomes a leaf again; inserts split leaves again.
TEST(JetInsertDeleteEdit, ARandomSequenceMatchesAModelOfTheTable)
{
    for (const unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        TCopy copy("compIndexTestV2003.mdb");
        const jetfixture::TOpenedTable startTable = jetfixture::OpenTableRead(copy.path, "Table1");
        const TTableSchema& schema = startTable.schema;
        const TRowStore& start = startTable.rows;
        const std::size_t agent = ColumnIndex(schema, "CD_AGENTE");
        std::multiset<std::string> model;
        for (std::size_t r = 0; r < start.RowCount(); ++r)
            model.insert(RowText(start.GetRow(r)));
        std::mt19937 random(seed);
        for (int step = 0; step < 24; ++step) {
            SCOPED_TRACE(step);
            auto engine = OpenJetStorage(copy.path);
            engine->OpenTable("Table1");
            TRowStore rows;
            engine->ReadAll(rows);
            const unsigned op = random() % 3;
            // Rows with a NULL key first, so that the tail leaf empties early.
            std::size_t row = random() % rows.RowCount();
            for (std::size_t r = 0; r < rows.RowCount(); ++r)
                if (rows.Get(r, agent).IsNull() && op == 2)
                    row = r;
            const TValue key = TValue::Integer(std::int64_t(random() % 60000) - 1000);
            if (op == 0) {
                std::vector<TValue> values(schema.columns.size());
                values[agent] = key;
                values[ColumnIndex(schema, "RS_AGENTE")] = TValue::Text("step " + std::to_string(step));
                std::int64_t newKey = 0;
                model.insert(RowText(engine->Insert(values, newKey)));
            } else if (op == 1) {
                std::vector<TValue> after = rows.GetRow(row);
                after[agent] = key;
                engine->Update(rows.Key(row), rows.GetRow(row), after);
                model.erase(model.find(RowText(rows.GetRow(row))));
                model.insert(RowText(after));
            } else {
                engine->Delete(rows.Key(row), rows.GetRow(row));
                model.erase(model.find(RowText(rows.GetRow(row))));
            }
            const jetfixture::TOpenedTable backTable = jetfixture::OpenTableRead(copy.path, "Table1");
            const TRowStore& back = backTable.rows;
            std::multiset<std::string> read;
            for (std::size_t r = 0; r < back.RowCount(); ++r)
                read.insert(RowText(back.GetRow(r)));
            ASSERT_TRUE(read == model);
            copy.ExpectSound();
            if (HasFailure())
                return;
        }
    }
}
