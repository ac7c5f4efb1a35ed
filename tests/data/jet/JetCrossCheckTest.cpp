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
        // mdb-reader gives the exact amount as text with four decimals.
        const QString text = theirs.toString();
        const qint64 expected = QString(text).remove(QLatin1Char('.')).toLongLong();
        if (ours.Kind() == TValueKind::Float && text.indexOf(QLatin1Char('.')) == text.size() - 5 &&
            std::llround(ours.AsFloat() * 10000.0) == expected)
            return {};
        return differ(text, ours.Kind() == TValueKind::Float ? QString::number(ours.AsFloat(), 'f', 4) : QStringLiteral("other"));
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

} // namespace

TEST(JetCrossCheck, EveryTableReadsAsMdbReaderReadsIt)
{
    SKIP_WITHOUT_JET_FIXTURES();
    const QString node = QStringLiteral(JET_NODE_EXECUTABLE);
    if (node.isEmpty() || node.endsWith(QLatin1String("NOTFOUND")) || !QFileInfo(node).isExecutable())
        GTEST_SKIP() << "Node.js was not found when the project was configured; the cross-check is skipped.";
    const QString modules = QStringLiteral(JET_NODE_MODULES);
    ASSERT_TRUE(QFileInfo::exists(modules + QStringLiteral("/mdb-reader/package.json")))
        << "mdb-reader is not installed in " << modules.toStdString()
        << ". The test command installs it (scripts/test.sh); by hand: npm ci --prefix <build>/npm";

    QStringList arguments{QStringLiteral(JET_DUMP_SCRIPT), modules};
    for (const std::string& file : jetfixture::Files())
        arguments << QString::fromStdString(jetfixture::Path(file));
    QProcess dump;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    dump.setProcessEnvironment(environment);
    dump.start(node, arguments);
    ASSERT_TRUE(dump.waitForFinished(120000)) << "mdb-reader did not finish";
    ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    QJsonParseError error;
    const QJsonObject dumped = QJsonDocument::fromJson(dump.readAllStandardOutput(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();

    int tablesCompared = 0;
    for (const std::string& file : jetfixture::Files()) {
        SCOPED_TRACE(file);
        const std::string path = jetfixture::Path(file);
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
            ASSERT_EQ(std::size_t(columns.size()), ours.schema.columns.size());
            for (qsizetype c = 0; c < columns.size(); ++c) {
                const QJsonObject column = columns[c].toObject();
                const TColumnInfo& info = ours.schema.columns[std::size_t(c)];
                EXPECT_EQ(info.name, column.value(QLatin1String("name")).toString().toStdString());
                EXPECT_EQ(info.type, ExpectedType(column)) << info.name;
                EXPECT_EQ(info.autoIncrement, column.value(QLatin1String("autoLong")).toBool() ||
                                                  column.value(QLatin1String("autoUUID")).toBool())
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
    EXPECT_GE(tablesCompared, 19); // every user table of the fixtures
}
