// Index trees of three and more levels, grown and shrunk by a fixed random
// sequence of inserts, edits of the indexed text column and deletes on a
// copy of a fixture whose index holds long text keys: full leaves split,
// full nodes split and update their parent, a full root grows a new level,
// and emptied pages leave their level until the root is a leaf again. After
// every step the table reads back as a model of it says, the checker finds
// what it found on the fixture, and every index holds exactly the keys of
// the rows; mdb-export and mdb-reader read the deep tree's table as the
// model says. (One test per file version, each well within its time limit.)

#include "JetPageCommit.h"
#include "JetCatalog.h"
#include "JetCheck.h"
#include "JetIndexCheck.h"
#include "JetStorage.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <random>
#include <set>

namespace {

using jetfixture::IndexMismatches;
using jetfixture::Path;
using jetfixture::VersionOf;

// The levels of the index of `table` on the column `column` alone.
int IndexDepth(const std::string& path, const std::string& tableName, const std::string& column)
{
    TJetFile file(path);
    file.SetLayout(JetLayout(VersionOf(path)));
    TJetLibmdb libmdb(path);
    for (const TJetCatalogTable& t : ReadJetCatalog(file, libmdb)) {
        if (t.name != tableName)
            continue;
        const TJetTableDef table = ReadJetTable(file, libmdb, t.page);
        for (const TJetRealIndex& index : table.realIndexes) {
            bool named = false;
            for (const TJetColumn& c : table.columns)
                named = named || (index.columns.size() == 1 && c.number == index.columns[0] && c.name == column);
            if (!named)
                continue;
            int depth = 1;
            std::vector<std::uint8_t> bytes;
            file.ReadPage(index.rootPage, bytes);
            TJetIndexPage page = ReadJetIndexPage(bytes, file.Layout(), index.rootPage);
            while (!page.IsLeaf()) {
                const std::uint32_t child = page.entries.empty() ? page.tail : JetNodeEntryChild(page.entries[0]);
                file.ReadPage(child, bytes);
                page = ReadJetIndexPage(bytes, file.Layout(), child);
                ++depth;
            }
            return depth;
        }
    }
    ADD_FAILURE() << "no index on " << column;
    return 0;
}

// The values mdb-export shows in the column `column` of `table`.
std::multiset<std::string> Exported(const std::string& path, const std::string& table, const std::string& column)
{
    QProcess process;
    process.start(QStringLiteral("mdb-export"),
                  {QStringLiteral("-Q"), QStringLiteral("-d"), QStringLiteral("\t"), QString::fromStdString(path),
                   QString::fromStdString(table)});
    std::multiset<std::string> out;
    if (!process.waitForFinished(60000)) {
        ADD_FAILURE() << "mdb-export did not finish";
        return out;
    }
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'),
                                                                                      Qt::SkipEmptyParts);
    if (lines.isEmpty())
        return out;
    const qsizetype at = lines.front().split(QLatin1Char('\t')).indexOf(QString::fromStdString(column));
    EXPECT_GE(at, 0);
    for (qsizetype i = 1; i < lines.size() && at >= 0; ++i)
        out.insert(lines[i].split(QLatin1Char('\t')).value(at).toStdString());
    return out;
}

// mdb-export shows each of `values` in the column `column` of `table`, as
// often as it is there. (Only the sequence's own values are compared: the
// fixture's rows hold tabs and line breaks that split mdb-export's lines.)
void ExpectExported(const std::string& path, const std::string& table, const std::string& column,
                    const std::multiset<std::string>& values)
{
    const std::multiset<std::string> exported = Exported(path, table, column);
    for (const std::string& v : values)
        EXPECT_EQ(exported.count(v), values.count(v)) << v;
}

// The values mdb-reader reads in the column `column` of `table`; nothing
// (and a skipped check) without Node.js.
std::optional<std::multiset<std::string>> ReadByMdbReader(const std::string& path, const std::string& table,
                                                          const std::string& column)
{
    const QString node = QStringLiteral(JET_NODE_EXECUTABLE);
    if (node.isEmpty() || node.endsWith(QLatin1String("NOTFOUND")) || !QFileInfo(node).isExecutable())
        return std::nullopt;
    const QString modules = QStringLiteral(JET_NODE_MODULES);
    EXPECT_TRUE(QFileInfo::exists(modules + QStringLiteral("/mdb-reader/package.json")))
        << "mdb-reader is not installed in " << modules.toStdString();
    QProcess dump;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    dump.setProcessEnvironment(environment);
    dump.start(node, {QStringLiteral(JET_DUMP_SCRIPT), modules, QString::fromStdString(path)});
    std::multiset<std::string> out;
    if (!dump.waitForFinished(120000) || dump.exitCode() != 0) {
        ADD_FAILURE() << "mdb-reader failed: " << dump.readAllStandardError().toStdString();
        return out;
    }
    const QJsonObject files = QJsonDocument::fromJson(dump.readAllStandardOutput()).object();
    for (const QJsonValue& t : files.begin()->toArray()) {
        const QJsonObject object = t.toObject();
        if (object.value(QLatin1String("name")).toString().toStdString() != table)
            continue;
        const QJsonArray columns = object.value(QLatin1String("columns")).toArray();
        qsizetype at = -1;
        for (qsizetype c = 0; c < columns.size(); ++c)
            if (columns[c].toObject().value(QLatin1String("name")).toString().toStdString() == column)
                at = c;
        EXPECT_GE(at, 0);
        for (const QJsonValue& row : object.value(QLatin1String("rows")).toArray())
            out.insert(row.toArray().at(at).toString().toStdString());
    }
    return out;
}

// A random text of `length` characters from `alphabet` (UTF-8, one
// character per entry), without a space at either end.
std::string RandomText(std::mt19937& random, const std::vector<std::string>& alphabet, std::size_t length)
{
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        std::string c = alphabet[random() % alphabet.size()];
        if (c == " " && (i == 0 || i + 1 == length))
            c = alphabet.front();
        out += c;
    }
    return out;
}

struct TCase {
    const char* name;
    const char* fixture;
    const char* table;
    const char* column;      // the indexed text column the sequence writes
    const char* unique;      // a unique text column that needs a value of its own, or nullptr
    const char* required;    // a yes/no column that needs a value, or nullptr
    std::size_t minLength, maxLength;
    std::vector<std::string> alphabet;
    int grow;                // steps of the growing phase once the tree has three levels
    unsigned seed;
};

void GrowAndShrink(const TCase& c)
{
    SCOPED_TRACE(c.name);
    jetfixture::TScratch scratch;
    const std::string path = scratch.Path(c.fixture);
    jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path(c.fixture)));
    const std::vector<std::string> problems = JetProblemTexts(path);
    ASSERT_EQ(IndexDepth(path, c.table, c.column), 1);

    std::mt19937 random(c.seed);
    std::multiset<std::string> model, ours; // the column's values: all rows', and those the sequence wrote
    std::size_t column = 0, unique = 0, required = 0;
    {
        auto engine = OpenJetStorage(path);
        const TTableSchema schema = engine->OpenTable(c.table);
        column = ColumnIndex(schema, c.column);
        unique = c.unique ? ColumnIndex(schema, c.unique) : 0;
        required = c.required ? ColumnIndex(schema, c.required) : 0;
        TRowStore rows;
        engine->ReadAll(rows);
        for (std::size_t r = 0; r < rows.RowCount(); ++r)
            model.insert(std::string(rows.Get(r, column).AsBytes()));
    }
    int deepest = 0;
    const auto step = [&](int n, bool growing) {
        SCOPED_TRACE(n);
        auto engine = OpenJetStorage(path);
        const TTableSchema schema = engine->OpenTable(c.table);
        TRowStore rows;
        engine->ReadAll(rows);
        std::vector<std::size_t> mine; // rows the sequence wrote: their keys are all known
        for (std::size_t r = 0; r < rows.RowCount(); ++r)
            if (ours.count(std::string(rows.Get(r, column).AsBytes())))
                mine.push_back(r);
        const unsigned dice = random() % 20;
        const std::string text = RandomText(random, c.alphabet,
                                            c.minLength + random() % (c.maxLength - c.minLength + 1));
        if (mine.empty() || (growing && dice < 14)) {
            std::vector<TValue> values(schema.columns.size());
            values[column] = TValue::Text(text);
            if (c.unique)
                values[unique] = TValue::Text(RandomText(random, c.alphabet, 40));
            if (c.required)
                values[required] = TValue::Integer(0);
            std::int64_t key = 0;
            engine->Insert(values, key);
            model.insert(text);
            ours.insert(text);
        } else if (growing && dice < 17) {
            // A new text of as many characters (all stored in one byte
            // each), so that the row keeps its size.
            const std::size_t r = mine[random() % mine.size()];
            const std::string_view old = rows.Get(r, column).AsBytes();
            const std::size_t length = std::size_t(
                std::count_if(old.begin(), old.end(), [](char b) { return (b & 0xC0) != 0x80; }));
            const std::string edited = RandomText(random, c.alphabet, length);
            std::vector<TValue> after = rows.GetRow(r);
            after[column] = TValue::Text(edited);
            engine->Update(rows.Key(r), rows.GetRow(r), after);
            const std::string before(rows.Get(r, column).AsBytes());
            model.erase(model.find(before));
            ours.erase(ours.find(before));
            model.insert(edited);
            ours.insert(edited);
        } else {
            const std::size_t r = mine[random() % mine.size()];
            engine->Delete(rows.Key(r), rows.GetRow(r));
            const std::string before(rows.Get(r, column).AsBytes());
            model.erase(model.find(before));
            ours.erase(ours.find(before));
        }
        engine.reset();

        auto second = OpenJetStorage(path);
        second->OpenTable(c.table);
        TRowStore back;
        second->ReadAll(back);
        std::multiset<std::string> read;
        for (std::size_t r = 0; r < back.RowCount(); ++r)
            read.insert(std::string(back.Get(r, column).AsBytes()));
        ASSERT_TRUE(read == model);
        ASSERT_EQ(JetProblemTexts(path), problems);
        ASSERT_EQ(IndexMismatches(path), std::vector<std::string>());
        deepest = std::max(deepest, IndexDepth(path, c.table, c.column));
    };
    // Until the tree has three levels, and some steps on: at most 1000.
    int n = 0;
    for (int more = c.grow; n < 1000 && more > 0 && !::testing::Test::HasFatalFailure(); ++n) {
        step(n, true);
        if (deepest >= 3)
            --more;
    }
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_GE(deepest, 3);
    ExpectExported(path, c.table, c.column, ours);
    if (const auto theirs = ReadByMdbReader(path, c.table, c.column)) {
        EXPECT_EQ(*theirs, model);
    }

    // Every row the sequence wrote goes again: the tree shrinks level by
    // level back to a root leaf.
    for (; !ours.empty() && !::testing::Test::HasFatalFailure(); ++n)
        step(n, false);
    if (::testing::Test::HasFatalFailure())
        return;
    EXPECT_EQ(IndexDepth(path, c.table, c.column), 1);
    if (const auto theirs = ReadByMdbReader(path, c.table, c.column)) {
        EXPECT_EQ(*theirs, model);
    }
}

} // namespace

TEST(JetIndexDepth, Jet3RandomInsertsEditsAndDeletesGrowAndShrinkATreeOfThreeLevels)
{
    GrowAndShrink({"Jet 3, 2 KB pages", "testV1997.mdb", "Table1", "B", "A", "I", 60, 100,
                   {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s",
                    "t", "u", "v", "w", "x", "y", "z", "0", "7", " ", "-", "'"},
                   40, 7});
}

TEST(JetIndexDepth, Jet4RandomInsertsEditsAndDeletesGrowAndShrinkATreeOfThreeLevels)
{
    GrowAndShrink({"Jet 4, 4 KB pages", "testUnicodeCompV2003.mdb", "Table", "Unicode", nullptr, nullptr, 200, 250,
                   {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s",
                    "t", "u", "v", "w", "x", "y", "z", "A", "Q", " ", "-", "0", "7", "\xC3\xA4", "\xC3\xA9",
                    "\xC3\x9F", "\xC3\xB1"},
                   40, 11});
}
