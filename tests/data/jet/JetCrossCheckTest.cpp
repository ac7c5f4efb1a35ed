// Cross-check against an independent reader: every table of every fixture,
// dumped by mdb-reader under Node.js (dump_mdb_reader.mjs), must read the
// same through our engine, column by column and value by value. Floats
// match within a relative tolerance, dates as "YYYY-MM-DD HH:MM:SS" (the
// other reader's milliseconds rounded), currency and decimals as exact
// decimals, GUIDs without regard to braces and letter case, bytes as hex.
//
// Where the two readers differ, ours is right, as follows:
// - overflowTestV2003.mdb, Table1: rows 3 and 5 grew after they were
//   written and moved to pages 28 and 31. Their original slots on page 27
//   (flag 0x4000) hold pointers to the moved rows, whose new slots carry the
//   0x8000 flag that also marks deleted rows. mdb-reader, like libmdb's own
//   row reader, reads 0x4000 as "deleted" and 0x8000 as a plain row, so it
//   lists the moved rows where they now sit, last. Our engine follows the
//   pointer from the original slot, which gives rows 1 to 7 in the order
//   Access lists them. The rows are the same; only their order differs, so
//   this table is compared without regard to order.
// No other difference was found.

#include "Exception.h"
#include "JetColumnFlags.h"
#include "JetFixtureTables.h"
#include "JetFixtures.h"
#include "JetStorage.h"

#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

#include <cmath>
#include <filesystem>
#include <set>

namespace {

struct TOurTable {
    TTableSchema schema;
    TRowStore rows;
};

// Tables whose rows the two readers give in different orders (see above).
const std::set<std::pair<std::string, std::string>> kOrderDiffers = {{"overflowTestV2003.mdb", "Table1"}};

QString Hex(std::string_view bytes)
{
    return QString::fromLatin1(QByteArray(bytes.data(), qsizetype(bytes.size())).toHex());
}

// A decimal text without trailing zeros after the point, "-0" as "0".
QString CanonicalDecimal(QString text)
{
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text == QLatin1String("-0") ? QStringLiteral("0") : text;
}

QString OurText(const TValue& v)
{
    return QString::fromUtf8(v.AsBytes().data(), qsizetype(v.AsBytes().size()));
}

// Empty when `ours` reads as `theirs`, else what differs.
QString Mismatch(const QString& type, const QJsonValue& theirs, const TValue& ours)
{
    const auto differ = [&](const QString& expected, const QString& got) {
        return QStringLiteral("%1: mdb-reader %2, ours %3").arg(type, expected, got);
    };
    if (theirs.isNull())
        return ours.IsNull() ? QString() : differ(QStringLiteral("NULL"), QStringLiteral("a value"));
    if (ours.IsNull())
        return differ(QString::fromUtf8(QJsonDocument(QJsonArray{theirs}).toJson(QJsonDocument::Compact)),
                      QStringLiteral("NULL"));
    if (type == QLatin1String("boolean")) {
        if (ours.Kind() == TValueKind::Integer && ours.AsInteger() == (theirs.toBool() ? 1 : 0))
            return {};
        return differ(theirs.toBool() ? QStringLiteral("true") : QStringLiteral("false"), QStringLiteral("other"));
    }
    if (type == QLatin1String("byte") || type == QLatin1String("integer") || type == QLatin1String("long")) {
        if (ours.Kind() == TValueKind::Integer && double(ours.AsInteger()) == theirs.toDouble())
            return {};
        return differ(QString::number(theirs.toDouble()), QStringLiteral("other"));
    }
    if (type == QLatin1String("float") || type == QLatin1String("double")) {
        const double a = theirs.toDouble();
        if (ours.Kind() == TValueKind::Float &&
            (ours.AsFloat() == a || std::fabs(ours.AsFloat() - a) <= 1e-12 * std::max(std::fabs(a), std::fabs(ours.AsFloat()))))
            return {};
        return differ(QString::number(a, 'g', 17), ours.Kind() == TValueKind::Float ? QString::number(ours.AsFloat(), 'g', 17) : QStringLiteral("other"));
    }
    if (type == QLatin1String("currency")) {
        // Both give the exact amount as text with four decimals.
        const QString text = theirs.toString();
        if (ours.Kind() == TValueKind::Text && OurText(ours) == text)
            return {};
        return differ(text, ours.Kind() == TValueKind::Text ? OurText(ours) : QStringLiteral("other"));
    }
    if (type == QLatin1String("numeric")) {
        if (ours.Kind() == TValueKind::Text && CanonicalDecimal(OurText(ours)) == CanonicalDecimal(theirs.toString()))
            return {};
        return differ(theirs.toString(), ours.Kind() == TValueKind::Text ? OurText(ours) : QStringLiteral("other"));
    }
    if (type == QLatin1String("datetime")) {
        const QDateTime when = QDateTime::fromString(theirs.toObject().value(QLatin1String("date")).toString(), Qt::ISODateWithMs);
        const qint64 ms = when.toMSecsSinceEpoch();
        const qint64 seconds = (ms >= 0 ? ms + 500 : ms - 499) / 1000; // to the nearest second
        const QString expected = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (when.isValid() && ours.Kind() == TValueKind::Text && OurText(ours) == expected)
            return {};
        return differ(expected, ours.Kind() == TValueKind::Text ? OurText(ours) : QStringLiteral("other"));
    }
    if (type == QLatin1String("text") || type == QLatin1String("memo")) {
        if (ours.Kind() == TValueKind::Text && OurText(ours) == theirs.toString())
            return {};
        return differ(theirs.toString(), ours.Kind() == TValueKind::Text ? OurText(ours) : QStringLiteral("other"));
    }
    if (type == QLatin1String("repid")) {
        const auto bare = [](QString s) { return s.remove(QLatin1Char('{')).remove(QLatin1Char('}')).toLower(); };
        if (ours.Kind() == TValueKind::Text && bare(OurText(ours)) == bare(theirs.toString()))
            return {};
        return differ(theirs.toString(), ours.Kind() == TValueKind::Text ? OurText(ours) : QStringLiteral("other"));
    }
    if (type == QLatin1String("ole") || type == QLatin1String("binary")) {
        const QString hex = theirs.toObject().value(QLatin1String("hex")).toString();
        if (ours.Kind() == TValueKind::Blob && Hex(ours.AsBytes()) == hex)
            return {};
        return differ(QStringLiteral("%1 bytes").arg(hex.size() / 2),
                      ours.Kind() == TValueKind::Blob ? QStringLiteral("%1 other bytes").arg(ours.AsBytes().size()) : QStringLiteral("other"));
    }
    return QStringLiteral("mdb-reader type %1 is not compared").arg(type);
}

TFieldType ExpectedType(const QJsonObject& column)
{
    const QString type = column.value(QLatin1String("type")).toString();
    if (type == QLatin1String("long"))
        return column.value(QLatin1String("autoLong")).toBool() ? ftAutoInc : ftInteger;
    static const std::pair<const char*, TFieldType> kTypes[] = {
        {"boolean", ftBoolean}, {"byte", ftByte}, {"integer", ftSmallint}, {"currency", ftCurrency},
        {"float", ftSingle}, {"double", ftFloat}, {"datetime", ftDateTime}, {"binary", ftVarBytes},
        {"text", ftString}, {"ole", ftBlob}, {"memo", ftMemo}, {"repid", ftGuid}, {"numeric", ftFMTBcd}};
    for (const auto& [name, field] : kTypes)
        if (type == QLatin1String(name))
            return field;
    return ftUnknown;
}

// Compares the rows: in order, or, for kOrderDiffers, each of ours against
// a distinct one of theirs.
void CompareRows(const QJsonArray& columns, const QJsonArray& theirs, const TRowStore& ours, bool ordered)
{
    ASSERT_EQ(std::size_t(theirs.size()), ours.RowCount());
    const auto rowMismatch = [&](std::size_t ourRow, const QJsonArray& their) {
        for (qsizetype c = 0; c < columns.size(); ++c) {
            const QString m = Mismatch(columns[c].toObject().value(QLatin1String("type")).toString(), their[c],
                                       ours.Get(ourRow, std::size_t(c)));
            if (!m.isEmpty())
                return QStringLiteral("column %1, %2").arg(columns[c].toObject().value(QLatin1String("name")).toString(), m);
        }
        return QString();
    };
    std::vector<bool> used(std::size_t(theirs.size()), false);
    for (std::size_t r = 0; r < ours.RowCount(); ++r) {
        if (ordered) {
            const QString m = rowMismatch(r, theirs[qsizetype(r)].toArray());
            EXPECT_TRUE(m.isEmpty()) << "row " << r << ": " << m.toStdString();
            continue;
        }
        bool found = false;
        for (std::size_t t = 0; t < used.size() && !found; ++t)
            if (!used[t] && rowMismatch(r, theirs[qsizetype(t)].toArray()).isEmpty())
                used[t] = found = true;
        EXPECT_TRUE(found) << "our row " << r << " is not among mdb-reader's rows";
    }
}

// Reads every user table of `paths` through mdb-reader and through our
// engine and compares them; returns the number of tables compared.
int CrossCheck(const std::vector<std::string>& paths)
{
    const QString modules = QStringLiteral(JET_NODE_MODULES);
    QStringList arguments{QStringLiteral(JET_DUMP_SCRIPT), modules};
    for (const std::string& path : paths)
        arguments << QString::fromStdString(path);
    QProcess dump;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    dump.setProcessEnvironment(environment);
    dump.start(QStringLiteral(JET_NODE_EXECUTABLE), arguments);
    if (!dump.waitForFinished(120000)) {
        ADD_FAILURE() << "mdb-reader did not finish";
        return 0;
    }
    if (dump.exitCode() != 0) {
        ADD_FAILURE() << dump.readAllStandardError().toStdString();
        return 0;
    }
    QJsonParseError error;
    const QJsonObject dumped = QJsonDocument::fromJson(dump.readAllStandardOutput(), &error).object();
    if (error.error != QJsonParseError::NoError) {
        ADD_FAILURE() << error.errorString().toStdString();
        return 0;
    }

    int tablesCompared = 0;
    for (const std::string& path : paths) {
        const std::string file = std::filesystem::path(path).filename().string();
        SCOPED_TRACE(path);
        const QJsonArray tables = dumped.value(QString::fromStdString(file)).toArray();
        std::vector<std::string> theirNames;
        for (const QJsonValue& t : tables)
            theirNames.push_back(t.toObject().value(QLatin1String("name")).toString().toStdString());
        EXPECT_EQ(ListJetTables(path), theirNames);

        const bool jet4 = jetfixture::ReadBytes(path)[0x14] != 0;
        auto engine = OpenJetStorage(path);
        for (const QJsonValue& tableValue : tables) {
            const QJsonObject table = tableValue.toObject();
            const std::string name = table.value(QLatin1String("name")).toString().toStdString();
            SCOPED_TRACE(name);
            TOurTable ours;
            ours.schema = engine->OpenTable(name);
            engine->ReadAll(ours.rows);

            const QJsonArray columns = table.value(QLatin1String("columns")).toArray();
            EXPECT_EQ(std::size_t(columns.size()), ours.schema.columns.size());
            if (std::size_t(columns.size()) != ours.schema.columns.size())
                continue;
            for (qsizetype c = 0; c < columns.size(); ++c) {
                const QJsonObject column = columns[c].toObject();
                const TColumnInfo& info = ours.schema.columns[std::size_t(c)];
                EXPECT_EQ(info.name, column.value(QLatin1String("name")).toString().toStdString());
                EXPECT_EQ(info.type, ExpectedType(column)) << info.name;
                // mdb-reader reports the two flag bits whatever the column's
                // type; they give values only on a Long Integer and a GUID.
                const QString type = column.value(QLatin1String("type")).toString();
                EXPECT_EQ(info.autoIncrement,
                          (column.value(QLatin1String("autoLong")).toBool() && type == QLatin1String("long")) ||
                              (column.value(QLatin1String("autoUUID")).toBool() && type == QLatin1String("repid")))
                    << info.name;
                if (info.type == ftString) {
                    EXPECT_EQ(column.value(QLatin1String("size")).toInt(), jet4 ? 2 * info.size : info.size) << info.name;
                }
            }
            CompareRows(columns, table.value(QLatin1String("rows")).toArray(), ours.rows,
                        !kOrderDiffers.count({file, name}));
            ++tablesCompared;
        }
    }
    return tablesCompared;
}

// Skips the test unless Node.js is there; fails it when mdb-reader is not.
#define REQUIRE_MDB_READER()                                                                                    \
    do {                                                                                                        \
        const QString node = QStringLiteral(JET_NODE_EXECUTABLE);                                               \
        if (node.isEmpty() || node.endsWith(QLatin1String("NOTFOUND")) || !QFileInfo(node).isExecutable())     \
            GTEST_SKIP() << "Node.js was not found when the project was configured; the cross-check is skipped."; \
        const QString modules = QStringLiteral(JET_NODE_MODULES);                                               \
        ASSERT_TRUE(QFileInfo::exists(modules + QStringLiteral("/mdb-reader/package.json")))                    \
            << "mdb-reader is not installed in " << modules.toStdString()                                       \
            << ". The test command installs it (scripts/test.sh); by hand: npm ci --prefix <build>/npm";         \
    } while (false)

} // namespace

TEST(JetCrossCheck, EveryTableReadsAsMdbReaderReadsIt)
{
    REQUIRE_MDB_READER();
    std::vector<std::string> paths;
    for (const std::string& file : jetfixture::Files())
        paths.push_back(jetfixture::Path(file));
    EXPECT_GE(CrossCheck(paths), 19); // every user table of the fixtures
}

// Copies written by the engine (fixed values, text that grows, a moved row,
// indexed values; Jet 4 and Jet 3) read the same through mdb-reader.
TEST(JetCrossCheck, WrittenCopiesReadAsMdbReaderReadsThem)
{
    REQUIRE_MDB_READER();
    struct TChange {
        const char* fixture;
        const char* table;
        std::size_t row;
        const char* column;
        TValue value;
    };
    const TChange changes[] = {
        {"testV2003.mdb", "Table1", 0, "H", TValue::Text("-922337203685477.5808")},
        {"testV1997.mdb", "Table1", 1, "G", TValue::Text("2001-09-09 01:46:40")},
        {"delTestV2003.mdb", "Table", 0, "b", TValue::Text("a longer text than before")},
        {"overflowTestV2003.mdb", "Table1", 2, "data5", TValue::Text("moved and written")},
        {"compIndexTestV1997.mdb", "Table1", 100, "DC_AGENTE", TValue::Text("x")},
        {"test2V2003.mdb", "MSP_PROJECTS", 0, "PROJ_PROP_COMPANY", TValue::Text("Cars Ltd")},
        // Indexed columns: a key that splits a full leaf, an indexed text.
        {"compIndexTestV2003.mdb", "Table1", 7, "CD_AGENTE", TValue::Integer(20000000)},
        {"testUnicodeCompV2003.mdb", "Table", 0, "Unicode", TValue::Text("O'Neil-Smith car")},
    };
    jetfixture::TScratch scratch;
    std::vector<std::string> paths;
    for (const TChange& c : changes) {
        SCOPED_TRACE(c.fixture);
        const std::string path = scratch.Path(c.fixture);
        jetfixture::WriteBytes(path, jetfixture::ReadBytes(jetfixture::Path(c.fixture)));
        auto [engine, schema, rows] = jetfixture::OpenTableRead(path, c.table);
        std::vector<TValue> after = rows.GetRow(c.row);
        for (std::size_t k = 0; k < schema.columns.size(); ++k)
            if (schema.columns[k].name == c.column)
                after[k] = c.value;
        ASSERT_FALSE(rows.GetRow(c.row) == after);
        engine->Update(rows.Key(c.row), rows.GetRow(c.row), after);
        paths.push_back(path);
    }
    EXPECT_GE(CrossCheck(paths), 8);
}

// Copies with new records (an empty table of Access 97, a table of full
// pages) and with deleted ones (the first of a table, a record with long
// values) read the same through mdb-reader.
TEST(JetCrossCheck, CopiesWithNewAndDeletedRecordsReadAsMdbReaderReadsThem)
{
    REQUIRE_MDB_READER();
    struct TChange {
        const char* fixture;
        const char* table;
        const char* column; // a new record with this column set to `value`; "" deletes the first record
        TValue value;
    };
    const TChange changes[] = {
        {"testV1997.mdb", "Table3", "b", TValue::Text("Morris Minor")},
        {"compIndexTestV2003.mdb", "Table1", "CD_AGENTE", TValue::Integer(99999)},
        {"testV2003.mdb", "Table1", "", TValue()},
        {"test2V2003.mdb", "MSP_PROJECTS", "", TValue()},
    };
    jetfixture::TScratch scratch;
    std::vector<std::string> paths;
    for (const TChange& c : changes) {
        SCOPED_TRACE(c.fixture);
        const std::string path = scratch.Path(c.fixture);
        jetfixture::WriteBytes(path, jetfixture::ReadBytes(jetfixture::Path(c.fixture)));
        auto [engine, schema, rows] = jetfixture::OpenTableRead(path, c.table);
        if (*c.column) {
            std::vector<TValue> values(schema.columns.size());
            values[ColumnIndex(schema, c.column)] = c.value;
            std::int64_t key = 0;
            engine->Insert(values, key);
        } else {
            engine->Delete(rows.Key(0), rows.GetRow(0));
        }
        paths.push_back(path);
    }
    EXPECT_GE(CrossCheck(paths), 4);
}

// Copies where a relationship cascaded (indexTestV2003.mdb and its Access
// 97 twin: a delete of a Table2 row took the Table1 rows referring to it
// along; a key change of a Table3 row changed the Table1 rows referring to
// it) read the same through mdb-reader, every table.
TEST(JetCrossCheck, CopiesWithCascadedDeletesAndUpdatesReadAsMdbReaderReadsThem)
{
    REQUIRE_MDB_READER();
    struct TChange {
        const char* fixture;
        const char* table;
        std::int64_t id;    // the row whose first column holds this
        std::int64_t newId; // its new id; 0 deletes it
    };
    const TChange changes[] = {
        {"indexTestV2003.mdb", "Table2", 1, 0},
        {"indexTestV1997.mdb", "Table3", 11, 21},
    };
    jetfixture::TScratch scratch;
    std::vector<std::string> paths;
    for (const TChange& c : changes) {
        SCOPED_TRACE(c.fixture);
        const std::string path = scratch.Path(c.fixture);
        jetfixture::WriteBytes(path, jetfixture::ReadBytes(jetfixture::Path(c.fixture)));
        auto engine = OpenJetStorage(path);
        engine->OpenTable("Table1");
        TRowStore referring;
        engine->ReadAll(referring);
        engine->OpenTable(c.table);
        TRowStore rows;
        engine->ReadAll(rows);
        for (std::size_t r = 0; r < rows.RowCount(); ++r) {
            if (rows.Get(r, 0).AsInteger() != c.id)
                continue;
            if (c.newId == 0) {
                engine->Delete(rows.Key(r), rows.GetRow(r));
            } else {
                std::vector<TValue> after = rows.GetRow(r);
                after[0] = TValue::Integer(c.newId);
                engine->Update(rows.Key(r), rows.GetRow(r), after);
            }
        }
        engine->OpenTable("Table1");
        TRowStore now;
        engine->ReadAll(now);
        const auto text = [](const TRowStore& store) {
            QString all;
            for (std::size_t r = 0; r < store.RowCount(); ++r)
                for (const TValue& v : store.GetRow(r))
                    all += (v.Kind() == TValueKind::Integer ? QString::number(v.AsInteger()) : OurText(v)) +
                           QLatin1Char(',');
            return all.toStdString();
        };
        EXPECT_NE(text(now), text(referring)); // the cascade reached Table1
        paths.push_back(path);
    }
    EXPECT_EQ(CrossCheck(paths), 6);
}

// Copies with the GUID flag (0x40) set on a text, an integer, a date and a
// currency column (JetColumnFlags.h), written through those columns, read
// as mdb-reader reads them; the columns are no AutoNumbers.
TEST(JetCrossCheck, ColumnsFlaggedLikeAGuidOfOtherTypesReadAsMdbReaderReadsThem)
{
    REQUIRE_MDB_READER();
    struct TChange {
        const char* fixture;
        const char* table;
        const char* column;
        TValue value;
    };
    const TChange changes[] = {
        {"delTestV2003.mdb", "Table", "b", TValue::Text("a ship name")},
        {"testV2003.mdb", "Table1", "D", TValue::Integer(-1234)},
        {"testV2003.mdb", "Table1", "G", TValue::Text("1960-05-04 00:00:00")},
        {"testV1997.mdb", "Table1", "H", TValue::Text("922337203685477.5807")},
    };
    jetfixture::TScratch scratch;
    std::vector<std::string> paths;
    for (const TChange& c : changes) {
        SCOPED_TRACE(std::string(c.fixture) + " " + c.column);
        const std::string path = scratch.Path(std::string(c.column) + "-" + c.fixture);
        ASSERT_NE(jetfixture::CopySettingColumnFlags(c.fixture, path, c.table, c.column, 0x40), 0);
        auto [engine, schema, rows] = jetfixture::OpenTableRead(path, c.table);
        std::vector<TValue> after = rows.GetRow(0);
        for (std::size_t k = 0; k < schema.columns.size(); ++k)
            if (schema.columns[k].name == c.column)
                after[k] = c.value;
        ASSERT_FALSE(rows.GetRow(0) == after);
        engine->Update(rows.Key(0), rows.GetRow(0), after);
        paths.push_back(path);
    }
    EXPECT_GE(CrossCheck(paths), 4);
}

// Memo and OLE values written onto long-value pages (one row, a chain over
// several pages, a value freed for a short one, compressed text) read the
// same through mdb-reader.
TEST(JetCrossCheck, LongValuesWrittenReadAsMdbReaderReadsThem)
{
    REQUIRE_MDB_READER();
    std::string several, binary;
    while (several.size() < 30000)
        several += "Grüße, € und 漢字 — ";
    for (int i = 0; i < 10000; ++i)
        binary += char((i * 7919) % 256);
    struct TChange {
        const char* file;
        const char* fixture;
        const char* table;
        std::vector<std::pair<const char*, TValue>> values; // written one after the other into row 0
    };
    const TChange changes[] = {
        {"chain.mdb", "test2V2003.mdb", "MSP_PROJECTS",
         {{"PROJ_PROP_AUTHOR", TValue::Text(several)}, {"PROJ_PROP_COMPANY", TValue::Text(std::string(900, 'c'))},
          {"RESERVED_BINARY_DATA", TValue::Blob(binary)}}},
        {"freed.mdb", "test2V2003.mdb", "MSP_PROJECTS",
         {{"PROJ_PROP_AUTHOR", TValue::Text(several)}, {"PROJ_PROP_AUTHOR", TValue::Text(std::string(5000, 'a'))}}},
        {"memo.mdb", "fixedNumericTestV2003.mdb", "test", {{"col1", TValue::Text(std::string(3000, 'm'))}}},
        {"compressed.mdb", "delTestV2003.mdb", "Table", {{"b", TValue::Text("Grüße aus Köln")}}},
    };
    jetfixture::TScratch scratch;
    std::vector<std::string> paths;
    for (const TChange& c : changes) {
        SCOPED_TRACE(c.file);
        const std::string path = scratch.Path(c.file);
        jetfixture::WriteBytes(path, jetfixture::ReadBytes(jetfixture::Path(c.fixture)));
        auto [engine, schema, rows] = jetfixture::OpenTableRead(path, c.table);
        std::vector<TValue> current = rows.GetRow(0);
        for (const auto& [column, value] : c.values) {
            std::vector<TValue> after = current;
            after[ColumnIndex(schema, column)] = value;
            current = engine->Update(rows.Key(0), current, after);
        }
        paths.push_back(path);
    }
    EXPECT_GE(CrossCheck(paths), 4);
}

// Decimal values written exactly (the most digits numeric(18,0) holds,
// negative, zero) read the same through mdb-reader, in an Access 2003 and
// an Access 2000 file.
TEST(JetCrossCheck, DecimalsWrittenReadAsMdbReaderReadsThem)
{
    REQUIRE_MDB_READER();
    const std::vector<std::pair<const char*, TValue>> values = {
        {"col2", TValue::Text("999999999999999999")}, {"col3", TValue::Text("-123456789012345678")},
        {"col4", TValue::Text("-0")},                 {"col5", TValue::Text("100000000000000000")},
        {"col6", TValue::Integer(-7)}};
    jetfixture::TScratch scratch;
    std::vector<std::string> paths;
    for (const char* fixture : {"fixedNumericTestV2003.mdb", "fixedNumericTestV2000.mdb"}) {
        SCOPED_TRACE(fixture);
        const std::string path = scratch.Path(fixture);
        jetfixture::WriteBytes(path, jetfixture::ReadBytes(jetfixture::Path(fixture)));
        auto [engine, schema, rows] = jetfixture::OpenTableRead(path, "test");
        std::vector<TValue> after = rows.GetRow(0);
        for (const auto& [column, value] : values)
            after[ColumnIndex(schema, column)] = value;
        engine->Update(rows.Key(0), rows.GetRow(0), after);
        paths.push_back(path);
    }
    EXPECT_EQ(CrossCheck(paths), 2);
}
