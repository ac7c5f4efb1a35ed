// Relationships with referential integrity on copies of the genuine
// fixtures indexTestV2003.mdb and indexTestV1997.mdb (Access 2003 and 97).
// In both, Table1 refers to Table2 through otherfk1 (relationship
// Table2Table1, deletes cascade) and to Table3 through otherfk2
// (Table3Table1, updates cascade):
//
//   Table1 (id, otherfk1, otherfk2, data): (0,0,10,baz0) (1,1,11,baz11)
//          (2,1,11,baz11-2) (3,2,13,baz13)
//   Table2 (id, data): 0 foo0, 1 foo1, 2 foo2
//   Table3 (id, data): 10 bar10, 11 bar11, 12 bar12, 13 bar13
//
// Every refusal must leave the file byte for byte as it was; every write
// that goes through must leave the checker finding what it found on the
// fixture, every index holding exactly its rows' keys, and the rows of
// every table as expected through our engine and mdb-export.

#include "JetPageCommit.h"
#include "JetCatalog.h"
#include "JetDelete.h"
#include "JetCheck.h"
#include "JetIndexCheck.h"
#include "JetRelationships.h"
#include "JetStorage.h"
#include "JetTableReader.h"
#include "JetUpdate.h"

#include <QProcess>
#include <QString>

#include <set>

namespace {

using jetfixture::Path;

const char* const kFixtures[] = {"indexTestV2003.mdb", "indexTestV1997.mdb"};

// A table's rows as mdb-export prints them, one line each, header first.
std::vector<std::string> Exported(const std::string& path, const std::string& table)
{
    QProcess process;
    process.start(QStringLiteral("mdb-export"), {QString::fromStdString(path), QString::fromStdString(table)});
    if (!process.waitForFinished(30000))
        return {"mdb-export did not finish"};
    std::vector<std::string> lines;
    for (const QString& line :
         QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines.push_back(line.toStdString());
    return lines;
}

// The rows of `table` as our engine reads them, as the same lines.
std::vector<std::string> Engine(const std::string& path, const std::string& table)
{
    auto engine = OpenJetStorage(path);
    const TTableSchema schema = engine->OpenTable(table);
    TRowStore rows;
    engine->ReadAll(rows);
    std::vector<std::string> lines(1);
    for (const TColumnInfo& c : schema.columns)
        lines[0] += (lines[0].empty() ? "" : ",") + c.name;
    for (std::size_t r = 0; r < rows.RowCount(); ++r) {
        std::string line;
        for (std::size_t c = 0; c < schema.columns.size(); ++c) {
            const TValue v = rows.Get(r, c);
            line += c ? "," : "";
            if (v.Kind() == TValueKind::Integer)
                line += std::to_string(v.AsInteger());
            else if (v.Kind() == TValueKind::Text)
                line += "\"" + std::string(v.AsBytes()) + "\"";
        }
        lines.push_back(line);
    }
    return lines;
}

const std::vector<std::string> kTable1 = {"id,otherfk1,otherfk2,data,otherfk3", "0,0,10,\"baz0\",0",
                                          "1,1,11,\"baz11\",0", "2,1,11,\"baz11-2\",0", "3,2,13,\"baz13\",0"};
const std::vector<std::string> kTable2 = {"id,data", "0,\"foo0\"", "1,\"foo1\"", "2,\"foo2\""};
const std::vector<std::string> kTable3 = {"id,data", "10,\"bar10\"", "11,\"bar11\"", "12,\"bar12\"",
                                          "13,\"bar13\""};

struct TCopy {
    jetfixture::TScratch scratch;
    std::string path;
    std::vector<std::string> problems;
    explicit TCopy(const std::string& fixture) : path(scratch.Path(fixture))
    {
        jetfixture::WriteBytes(path, jetfixture::ReadBytes(Path(fixture)));
        problems = JetProblemTexts(path);
    }
    // The checker, the indexes, and each table through both readers.
    void Expect(const std::vector<std::string>& t1, const std::vector<std::string>& t2,
                const std::vector<std::string>& t3) const
    {
        EXPECT_EQ(JetProblemTexts(path), problems);
        EXPECT_EQ(jetfixture::IndexMismatches(path), std::vector<std::string>());
        const std::pair<const char*, const std::vector<std::string>*> tables[] = {
            {"Table1", &t1}, {"Table2", &t2}, {"Table3", &t3}};
        for (const auto& [name, rows] : tables) {
            SCOPED_TRACE(name);
            EXPECT_EQ(Engine(path, name), *rows);
            EXPECT_EQ(Exported(path, name), *rows);
        }
    }
};

// The row of `table` whose first column (id) is `id`: its key and values.
struct TRow {
    std::int64_t key = 0;
    std::vector<TValue> values;
};
TRow RowWithId(TStorageEngine& engine, TTableSchema& schema, const std::string& table, std::int64_t id)
{
    schema = engine.OpenTable(table);
    TRowStore rows;
    engine.ReadAll(rows);
    for (std::size_t r = 0; r < rows.RowCount(); ++r)
        if (rows.Get(r, 0).AsInteger() == id)
            return {rows.Key(r), rows.GetRow(r)};
    ADD_FAILURE() << "no row " << id << " in " << table;
    return {};
}

// Changes the rows of relationship `name` in MSysRelationships of the copy
// at `path` (a test's way to give a fixture other relationships): each
// column named in `values` gets that value. The engine's own update does
// it, under the same checks as any write.
void AlterRelationship(const std::string& path, const std::string& name,
                       const std::vector<std::pair<std::string, TValue>>& values)
{
    const TJetVersion version = jetfixture::VersionOf(path);
    std::vector<std::pair<TJetRowPlace, std::vector<TValue>>> rows;
    TJetTableDef table;
    {
        TJetFile file(path);
        file.SetLayout(JetLayout(version));
        TJetLibmdb libmdb(path);
        table = ReadJetTable(file, libmdb, FindJetTablePage(file, libmdb, "MSysRelationships"));
        TJetTableReader reader(file, libmdb, table);
        reader.ForEachRow([&](const std::vector<TJetField>& fields) {
            std::vector<TValue> row;
            for (std::size_t c = 0; c < fields.size(); ++c)
                row.push_back(reader.Value(c, fields[c]));
            rows.emplace_back(reader.Place(), row);
        });
    }
    std::size_t nameColumn = 0;
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        if (table.columns[c].name == "szRelationship")
            nameColumn = c;
    int altered = 0;
    for (const auto& [place, row] : rows) {
        if (row[nameColumn].AsBytes() != name)
            continue;
        std::vector<TValue> after = row;
        for (const auto& [column, value] : values)
            for (std::size_t c = 0; c < table.columns.size(); ++c)
                if (table.columns[c].name == column)
                    after[c] = value;
        TJetUpdate update;
        update.path = path;
        update.identity = *FileIdentityOf(path);
        update.version = version;
        update.table = &table;
        update.place = place;
        TJetLibmdb libmdb(path);
        std::optional<TFileIdentity> renamed;
        UpdateJetRow(update, libmdb, row, after, renamed);
        ++altered;
    }
    ASSERT_EQ(altered, 1);
}

} // namespace

// The relationships as the fixtures store them. The flags' meaning is
// proven against the file's other record of each enforced relationship:
// the referencing table's foreign-key index, whose two cascade bytes
// (cascade updates, cascade deletes) must agree with grbit.
TEST(JetRelationships, ReadsTheRelationshipsOfTheFixtures)
{
    struct TExpected {
        const char* name;
        const char* table;
        const char* column;
        const char* referencedTable;
        const char* referencedColumn;
        std::uint32_t flags;
        bool cascadesUpdates, cascadesDeletes;
    };
    const TExpected table1[] = {{"Table2Table1", "Table1", "otherfk1", "Table2", "id", 0x1000, false, true},
                                {"Table3Table1", "Table1", "otherfk2", "Table3", "id", 0x100, true, false}};
    const TExpected navPane[] = {
        {"MSysNavPaneGroupCategoriesMSysNavPaneGroups", "MSysNavPaneGroups", "GroupCategoryID",
         "MSysNavPaneGroupCategories", "Id", 0x1100, true, true},
        {"MSysNavPaneGroupsMSysNavPaneGroupToObjects", "MSysNavPaneGroupToObjects", "GroupID", "MSysNavPaneGroups",
         "Id", 0x1100, true, true}};
    const std::pair<const char*, std::vector<TExpected>> files[] = {
        {"indexTestV2003.mdb", {table1[0], table1[1]}},
        {"indexTestV1997.mdb", {table1[1], table1[0]}}, // stored in this order there
        {"testUnicodeCompV2003.mdb", {navPane[0], navPane[1]}},
        {"testV2003.mdb", {}},
    };
    for (const auto& [fixture, expected] : files) {
        SCOPED_TRACE(fixture);
        const std::string path = Path(fixture);
        const TJetVersion version = jetfixture::VersionOf(path);
        const TJetLayout& layout = JetLayout(version);
        TJetFile file(path);
        file.SetLayout(layout);
        TJetLibmdb libmdb(path);
        const std::vector<TJetRelationship> found = ReadJetRelationships(file, libmdb);
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            const TJetRelationship& r = found[i];
            const TExpected& e = expected[i];
            EXPECT_EQ(r.name, e.name);
            EXPECT_EQ(r.table, e.table);
            EXPECT_EQ(r.columns, std::vector<std::string>{e.column});
            EXPECT_EQ(r.referencedTable, e.referencedTable);
            EXPECT_EQ(r.referencedColumns, std::vector<std::string>{e.referencedColumn});
            EXPECT_EQ(r.flags, e.flags);
            EXPECT_TRUE(r.Enforced());
            EXPECT_EQ(r.CascadesUpdates(), e.cascadesUpdates);
            EXPECT_EQ(r.CascadesDeletes(), e.cascadesDeletes);

            // The referencing table's logical indexes (after the columns,
            // their names and the physical index entries of its
            // definition): a foreign-key one (type 2) naming the
            // referenced table's definition page carries the cascade bytes.
            const std::uint32_t from = FindJetTablePage(file, libmdb, r.table);
            const std::uint32_t to = FindJetTablePage(file, libmdb, r.referencedTable);
            ASSERT_NE(from, 0u);
            ASSERT_NE(to, 0u);
            std::vector<std::uint8_t> def;
            file.ReadPage(from, def);
            const bool jet4 = version == TJetVersion::Jet4;
            const std::size_t columns = JetU16(def, jet4 ? 45 : 25);
            const std::size_t logical = JetU32(def, jet4 ? 47 : 27), real = JetU32(def, jet4 ? 51 : 31);
            std::size_t at = layout.tdefColumnsStart + real * layout.realIndexEntrySize + columns * (jet4 ? 25 : 18);
            for (std::size_t c = 0; c < columns; ++c)
                at += jet4 ? 2 + JetU16(def, at) : 1 + def[at];
            at += real * layout.realIndexDefSize;
            int matches = 0;
            for (std::size_t k = 0; k < logical; ++k, at += jet4 ? 28 : 20) {
                const std::size_t o = at + (jet4 ? 4 : 0);
                if (def[o + 19] == 2 && def[o + 8] == 2 && JetU32(def, o + 13) == to) {
                    EXPECT_EQ(def[o + 17] != 0, r.CascadesUpdates());
                    EXPECT_EQ(def[o + 18] != 0, r.CascadesDeletes());
                    ++matches;
                }
            }
            EXPECT_EQ(matches, 1);
        }
    }
}

// Each write Access refuses for a relationship is refused with a text
// naming the relationship, and the file stays byte for byte as it was.
TEST(JetRelationships, RefusedWritesNameTheRelationshipAndLeaveTheFileAsItWas)
{
    enum class TKind { Insert, Edit, Delete };
    struct TCase {
        const char* what;
        TKind kind;
        const char* table;
        std::int64_t id;        // the row edited or deleted
        const char* column;     // the column set (insert, edit)
        std::int64_t value;
        std::vector<std::string> texts; // the refusal names these
    };
    const TCase cases[] = {
        {"a new row refers to no Table2 row", TKind::Insert, "Table1", 0, "otherfk1", 99,
         {"'Table2Table1'", "'Table2'", "id = 99", "The record was not added."}},
        {"a new row refers to no Table3 row", TKind::Insert, "Table1", 0, "otherfk2", 12 + 87,
         {"'Table3Table1'", "'Table3'", "id = 99"}},
        {"an edited foreign key refers to nothing", TKind::Edit, "Table1", 3, "otherfk2", 14,
         {"'Table3Table1'", "'Table3'", "id = 14", "The change was not written."}},
        {"a row others refer to, deletes not cascading", TKind::Delete, "Table3", 11, "", 0,
         {"'Table3Table1'", "'Table1'", "id = 11", "The record was not deleted."}},
        {"a key others refer to, updates not cascading", TKind::Edit, "Table2", 1, "id", 7,
         {"'Table2Table1'", "'Table1'", "id = 1", "The change was not written."}},
    };
    for (const char* fixture : kFixtures) {
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(fixture) + ": " + c.what);
            TCopy copy(fixture);
            const std::string before = jetfixture::ReadBytes(copy.path);
            auto engine = OpenJetStorage(copy.path);
            TTableSchema schema;
            const TRow row = RowWithId(*engine, schema, c.table, c.id);
            std::string message;
            try {
                if (c.kind == TKind::Insert) {
                    std::vector<TValue> values(schema.columns.size());
                    values[0] = TValue::Integer(50);
                    values[ColumnIndex(schema, "otherfk1")] = TValue::Integer(2);
                    values[ColumnIndex(schema, "otherfk2")] = TValue::Integer(12);
                    values[ColumnIndex(schema, c.column)] = TValue::Integer(c.value);
                    std::int64_t key = 0;
                    engine->Insert(values, key);
                } else if (c.kind == TKind::Edit) {
                    std::vector<TValue> after = row.values;
                    after[ColumnIndex(schema, c.column)] = TValue::Integer(c.value);
                    engine->Update(row.key, row.values, after);
                } else {
                    engine->Delete(row.key, row.values);
                }
                ADD_FAILURE() << "the write went through";
            } catch (const EDatabaseError& e) {
                message = e.what();
            }
            for (const std::string& text : c.texts)
                EXPECT_NE(message.find(text), std::string::npos) << message;
            EXPECT_TRUE(jetfixture::ReadBytes(copy.path) == before);
        }
    }
}

// Writes that keep every relationship whole go through: a foreign key set to
// NULL, foreign keys naming existing rows, an edit of a foreign key to
// another existing row, the delete of a row no one refers to.
TEST(JetRelationships, WritesThatKeepTheRelationshipsGoThrough)
{
    for (const char* fixture : kFixtures) {
        SCOPED_TRACE(fixture);
        TCopy copy(fixture);
        auto engine = OpenJetStorage(copy.path);
        TTableSchema schema;
        engine->OpenTable("Table1");
        std::vector<TValue> values(5);
        values[0] = TValue::Integer(4);
        values[2] = TValue::Integer(12);
        values[3] = TValue::Text("no Table2 row");
        std::int64_t key = 0;
        engine->Insert(values, key); // otherfk1 and otherfk3 left empty take their default, 0
        TRow fourth = RowWithId(*engine, schema, "Table1", 4);
        ASSERT_EQ(fourth.values[1].Kind(), TValueKind::Integer);
        ASSERT_EQ(fourth.values[1].AsInteger(), 0);
        std::vector<TValue> cleared = fourth.values;
        cleared[1] = TValue(); // a NULL foreign key refers to nothing
        engine->Update(fourth.key, fourth.values, cleared);
        values = {TValue::Integer(5), TValue::Integer(2), TValue::Integer(12), TValue::Text("both"), TValue::Integer(0)};
        engine->Insert(values, key);
        TRow row = RowWithId(*engine, schema, "Table1", 0);
        std::vector<TValue> after = row.values;
        after[1] = TValue::Integer(2);
        engine->Update(row.key, row.values, after);
        row = RowWithId(*engine, schema, "Table3", 12);
        ASSERT_THROW(engine->Delete(row.key, row.values), EDatabaseError); // rows 4 and 5 refer to it now
        row = RowWithId(*engine, schema, "Table2", 0);
        engine->Delete(row.key, row.values); // no row refers to 0 any more

        copy.Expect({kTable1[0], "0,2,10,\"baz0\",0", kTable1[2], kTable1[3], kTable1[4], "4,,12,\"no Table2 row\",0",
                     "5,2,12,\"both\",0"},
                    {kTable2[0], kTable2[2], kTable2[3]}, kTable3);
    }
}

// Deleting a row of Table2 deletes the rows of Table1 that refer to it, in
// the same commit; the rest stays.
TEST(JetRelationships, ADeleteCascadesToExactlyTheReferringRows)
{
    for (const char* fixture : kFixtures) {
        SCOPED_TRACE(fixture);
        TCopy copy(fixture);
        auto engine = OpenJetStorage(copy.path);
        TTableSchema schema;
        const TRow row = RowWithId(*engine, schema, "Table2", 1);
        engine->Delete(row.key, row.values);
        copy.Expect({kTable1[0], kTable1[1], kTable1[4]}, {kTable2[0], kTable2[1], kTable2[3]}, kTable3);
    }
}

// Changing a key of Table3 changes otherfk2 of the Table1 rows that refer
// to it, their index entries too, in the same commit.
TEST(JetRelationships, AKeyChangeCascadesToTheReferringRows)
{
    for (const char* fixture : kFixtures) {
        SCOPED_TRACE(fixture);
        TCopy copy(fixture);
        auto engine = OpenJetStorage(copy.path);
        TTableSchema schema;
        const TRow row = RowWithId(*engine, schema, "Table3", 11);
        std::vector<TValue> after = row.values;
        after[0] = TValue::Integer(21);
        engine->Update(row.key, row.values, after);
        copy.Expect({kTable1[0], kTable1[1], "1,1,21,\"baz11\",0", "2,1,21,\"baz11-2\",0", kTable1[4]}, kTable2,
                    {kTable3[0], kTable3[1], "21,\"bar11\"", kTable3[3], kTable3[4]});
    }
}

// The same file with Table3Table1 altered: over the text columns data
// (Table1 refers to Table3), and with its flags changed. Text keys compare
// as the file's sort order does; a text whose key is not known is refused;
// a relationship whose integrity is not enforced guards nothing; with
// cascading deletes, a delete takes the referring rows along.
TEST(JetRelationships, AlteredRelationshipsOfTheFixture)
{
    const std::string kFixture = "indexTestV2003.mdb";
    {
        SCOPED_TRACE("text keys");
        TCopy copy(kFixture);
        AlterRelationship(copy.path, "Table3Table1",
                          {{"szColumn", TValue::Text("data")}, {"szReferencedColumn", TValue::Text("data")}});
        const std::string altered = jetfixture::ReadBytes(copy.path);
        copy.problems = JetProblemTexts(copy.path);
        auto engine = OpenJetStorage(copy.path);
        TTableSchema schema;
        TRow row = RowWithId(*engine, schema, "Table1", 0);
        std::vector<TValue> after = row.values;
        const std::pair<const char*, const char*> refusals[] = {
            {"bar99", "there is none"},                      // no such key
            {"", "cannot be checked"},                       // an empty text has no known key
            {"bar\xe8\xbb\x8a", "cannot be checked"},       // a character whose sort code is not known
        };
        for (const auto& [text, why] : refusals) {
            after[3] = TValue::Text(text);
            try {
                engine->Update(row.key, row.values, after);
                ADD_FAILURE() << text << " was written";
            } catch (const EDatabaseError& e) {
                EXPECT_NE(std::string(e.what()).find("'Table3Table1'"), std::string::npos) << e.what();
                EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
            }
            EXPECT_TRUE(jetfixture::ReadBytes(copy.path) == altered);
        }
        after[3] = TValue::Text("BAR12"); // the key of "bar12"
        engine->Update(row.key, row.values, after);
        row = RowWithId(*engine, schema, "Table3", 12);
        after = row.values;
        after[1] = TValue::Text("Bar12"); // the same key: the referring row keeps its text
        engine->Update(row.key, row.values, after);
        row = RowWithId(*engine, schema, "Table3", 12);
        after = row.values;
        after[1] = TValue::Text("bar12b"); // a new key: updates cascade
        engine->Update(row.key, row.values, after);
        copy.Expect({kTable1[0], "0,0,10,\"bar12b\",0", kTable1[2], kTable1[3], kTable1[4]}, kTable2,
                    {kTable3[0], kTable3[1], kTable3[2], "12,\"bar12b\"", kTable3[4]});
    }
    {
        SCOPED_TRACE("not enforced, then deletes cascading");
        TCopy copy(kFixture);
        AlterRelationship(copy.path, "Table3Table1", {{"grbit", TValue::Integer(0x100 | 0x2)}});
        copy.problems = JetProblemTexts(copy.path);
        auto engine = OpenJetStorage(copy.path);
        TTableSchema schema;
        TRow row = RowWithId(*engine, schema, "Table3", 13);
        engine->Delete(row.key, row.values); // Table1 row 3 refers to nothing now, as Access allows here
        AlterRelationship(copy.path, "Table3Table1", {{"grbit", TValue::Integer(0x1000)}});
        copy.problems = JetProblemTexts(copy.path);
        engine = OpenJetStorage(copy.path);
        row = RowWithId(*engine, schema, "Table3", 11);
        engine->Delete(row.key, row.values);
        copy.Expect({kTable1[0], kTable1[1], kTable1[4]}, kTable2, {kTable3[0], kTable3[1], kTable3[3]});
    }
}

// A two-level cascade on genuine rows: in testUnicodeCompV2003.mdb the
// navigation pane's categories (MSysNavPaneGroupCategories) are referred
// to by its groups, which are referred to by the groups' objects, both
// relationships cascading deletes and updates. Deleting category 2 deletes
// its 7 groups and, through group 1, the 12 objects. (The ids are
// AutoNumbers, which no one changes, so only deletes cascade here.)
TEST(JetRelationships, CascadesReachTheRowsThatReferToTheCascadedRows)
{
    struct TSystemTable {
        TJetTableDef def;
        std::vector<std::pair<TJetRowPlace, std::vector<TValue>>> rows;
    };
    const auto read = [](const std::string& path, const std::string& name) {
        TSystemTable t;
        TJetFile file(path);
        file.SetLayout(JetLayout(TJetVersion::Jet4));
        TJetLibmdb libmdb(path);
        t.def = ReadJetTable(file, libmdb, FindJetTablePage(file, libmdb, name));
        TJetTableReader reader(file, libmdb, t.def);
        reader.ForEachRow([&](const std::vector<TJetField>& fields) {
            std::vector<TValue> row;
            for (std::size_t c = 0; c < fields.size(); ++c)
                row.push_back(reader.Value(c, fields[c]));
            t.rows.emplace_back(reader.Place(), row);
        });
        return t;
    };
    const auto column = [](const TSystemTable& t, const char* name) {
        for (std::size_t c = 0; c < t.def.columns.size(); ++c)
            if (t.def.columns[c].name == name)
                return c;
        ADD_FAILURE() << "no column " << name;
        return std::size_t(0);
    };
    const auto write = [](const std::string& path, const TSystemTable& t, std::size_t row) {
        TJetUpdate update;
        update.path = path;
        update.identity = *FileIdentityOf(path);
        update.table = &t.def;
        update.place = t.rows[row].first;
        return update;
    };
    const auto ids = [&](const TSystemTable& t, const char* name) {
        std::multiset<std::int64_t> values;
        for (const auto& [place, row] : t.rows)
            values.insert(row[column(t, name)].AsInteger());
        return values;
    };

    TCopy copy("testUnicodeCompV2003.mdb");
    TSystemTable categories = read(copy.path, "MSysNavPaneGroupCategories");
    ASSERT_EQ(ids(categories, "Id"), (std::multiset<std::int64_t>{1, 2, 3}));
    ASSERT_EQ(ids(read(copy.path, "MSysNavPaneGroupToObjects"), "GroupID").count(1), 12u);
    std::size_t second = 0;
    while (categories.rows[second].second[column(categories, "Id")].AsInteger() != 2)
        ++second;
    {
        TJetLibmdb libmdb(copy.path);
        std::optional<TFileIdentity> renamed;
        DeleteJetRow(write(copy.path, categories, second), libmdb, categories.rows[second].second, renamed);
    }
    EXPECT_EQ(ids(read(copy.path, "MSysNavPaneGroupCategories"), "Id"), (std::multiset<std::int64_t>{1, 3}));
    EXPECT_EQ(ids(read(copy.path, "MSysNavPaneGroups"), "Id"), (std::multiset<std::int64_t>{8, 9, 10}));
    EXPECT_EQ(ids(read(copy.path, "MSysNavPaneGroupToObjects"), "Id"), std::multiset<std::int64_t>{});
    EXPECT_EQ(Exported(copy.path, "MSysNavPaneGroups").size(), 4u); // the header and 3 rows
    EXPECT_EQ(Exported(copy.path, "MSysNavPaneGroupToObjects").size(), 1u);
    EXPECT_EQ(JetProblemTexts(copy.path), copy.problems);
    EXPECT_EQ(jetfixture::IndexMismatches(copy.path), std::vector<std::string>());
}
