// Decimal (numeric) values written into copies of a genuine Access file: the
// value goes from text to the stored 128-bit count without a double, so all
// 28 digits a column may hold are kept; a value with more whole digits or
// more decimals than the column's precision and scale is refused with a text
// naming the column, and the file stays as it was. The fixtures' columns
// (an Access 2003 and an Access 2000 file) are numeric(18,0); copies with a column given precision 28, and scale 0 or 4,
// cover the widest values and decimals. After every write the checker finds
// what it found before, and a fresh engine and mdb-export read the value.

#include "Exception.h"
#include "JetPageCommit.h"
#include "JetCatalog.h"
#include "JetCheck.h"
#include "JetFixtureTables.h"
#include "JetFixtures.h"
#include "JetStorage.h"

#include <QProcess>
#include <QStringList>

namespace {

using jetfixture::Path;

// Copies `fixture` to `to` with the precision and scale of `column` of
// table "test" set as given (a column created so; the stored counts then
// read at that scale).
void CopyWithPrecision(const std::string& fixture, const std::string& to, const std::string& column,
                       std::uint8_t precision, std::uint8_t scale)
{
    std::string bytes = jetfixture::ReadBytes(Path(fixture));
    jetfixture::WriteBytes(to, bytes);
    TJetFile file(to);
    const TJetLayout& l = JetLayout(TJetVersion::Jet4);
    file.SetLayout(l);
    TJetLibmdb libmdb(to);
    for (const TJetCatalogTable& t : ReadJetCatalog(file, libmdb)) {
        if (t.name != "test")
            continue;
        const TJetTableDef def = ReadJetTable(file, libmdb, t.page);
        std::uint16_t number = 0;
        for (const TJetColumn& c : def.columns)
            if (c.name == column)
                number = c.number;
        std::vector<std::uint8_t> page;
        file.ReadPage(t.page, page);
        const std::size_t columns = JetU16(TJetBytes(page), l.tdefColumns);
        std::size_t at = l.tdefColumnsStart + JetU32(TJetBytes(page), l.tdefRealIndexes) * l.realIndexEntrySize;
        for (std::size_t i = 0; i < columns; ++i, at += l.columnEntrySize) {
            const TJetBytes e = TJetBytes(page).subspan(at, l.columnEntrySize);
            if (e[l.colType] == kJetNumeric && JetU16(e, l.colNumber) == number) {
                bytes[t.page * l.pageSize + at + l.colPrecision] = char(precision);
                bytes[t.page * l.pageSize + at + l.colScale] = char(scale);
            }
        }
    }
    jetfixture::WriteBytes(to, bytes);
}

// What mdb-export shows in `column` of the first row of table "test".
std::string Exported(const std::string& path, const std::string& column)
{
    QProcess process;
    process.start(QStringLiteral("mdb-export"), {QString::fromStdString(path), QStringLiteral("test")});
    if (!process.waitForFinished(30000))
        return "<mdb-export did not finish>";
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (lines.size() < 2)
        return "<no rows>";
    const QStringList header = lines[0].split(QLatin1Char(','));
    const QStringList row = lines[1].split(QLatin1Char(','));
    const qsizetype at = header.indexOf(QString::fromStdString(column));
    return at >= 0 && at < row.size() ? row[at].toStdString() : "<no column>";
}

struct TDecimalCase {
    const char* name;
    const char* column;
    std::uint8_t precision, scale; // the column's, as the copy gives it
    TValue value;
    const char* reads;     // what the engine reads afterwards ("" when the write is refused)
    const char* exported;  // what mdb-export shows, or the refusal's text
};

} // namespace

TEST(JetDecimalWrite, EveryDigitIsKeptAndWhatTheColumnCannotHoldIsRefused)
{
    const std::string nines(28, '9'), minusNines = "-" + nines;
    const TDecimalCase cases[] = {
        {"28 digits", "col2", 28, 0, TValue::Text("1234567890123456789012345678"), "1234567890123456789012345678",
         "1234567890123456789012345678"},
        {"28 digits, negative", "col2", 28, 0, TValue::Text(minusNines), minusNines.c_str(), minusNines.c_str()},
        {"28 digits with 4 decimals", "col3", 28, 4, TValue::Text("-123456789012345678901234.5678"),
         "-123456789012345678901234.5678", "-123456789012345678901234.5678"},
        {"fewer decimals than the scale", "col3", 28, 4, TValue::Text("0.5"), "0.5000", "0.5000"},
        {"18 digits in numeric(18,0)", "col4", 18, 0, TValue::Text("999999999999999999"), "999999999999999999",
         "999999999999999999"},
        {"zero", "col5", 18, 0, TValue::Text("0"), "0", "0"},
        {"minus zero", "col6", 18, 0, TValue::Text("-0.000"), "0", "0"},
        {"a whole number", "col7", 18, 0, TValue::Integer(-42), "-42", "-42"},
        {"zeros beyond the scale", "col7", 18, 0, TValue::Text("17.000"), "17", "17"},
        {"too many digits", "col4", 18, 0, TValue::Text("1000000000000000000"), "",
         "The value 1000000000000000000 is too large for field 'col4', which holds at most 18 digits"},
        {"more than 28 digits", "col2", 28, 0, TValue::Text("1" + nines), "", "is too large for field 'col2'"},
        {"a decimal in a column without", "col4", 18, 0, TValue::Text("1.5"), "",
         "The value 1.5 has too many decimals for field 'col4', which keeps 0"},
        {"a fifth decimal", "col3", 28, 4, TValue::Text("1.23456"), "", "too many decimals for field 'col3'"},
        {"no number", "col5", 18, 0, TValue::Text("12a"), "", "'col5'"},
    };
    for (const char* fixture : {"fixedNumericTestV2003.mdb", "fixedNumericTestV2000.mdb"})
    for (const TDecimalCase& c : cases) {
        SCOPED_TRACE(std::string(fixture) + ": " + c.name);
        jetfixture::TScratch scratch;
        const std::string path = scratch.Path("cars.mdb");
        CopyWithPrecision(fixture, path, c.column, c.precision, c.scale);
        const std::vector<std::string> problems = JetProblemTexts(path);
        const std::string before = jetfixture::ReadBytes(path);
        jetfixture::TOpenedTable o = jetfixture::OpenTableRead(path, "test");
        const std::size_t column = ColumnIndex(o.schema, c.column);
        ASSERT_FALSE(o.schema.columns[column].readOnly);
        std::vector<TValue> after = o.rows.GetRow(0);
        after[column] = c.value;
        std::string refusal;
        try {
            o.engine->Update(o.rows.Key(0), o.rows.GetRow(0), after);
        } catch (const EDatabaseError& e) {
            refusal = e.Message();
        }
        if (*c.reads == '\0') {
            EXPECT_NE(refusal.find(c.exported), std::string::npos) << refusal;
            EXPECT_TRUE(jetfixture::ReadBytes(path) == before);
            continue;
        }
        EXPECT_EQ(refusal, "");
        if (!refusal.empty())
            continue;
        EXPECT_EQ(JetProblemTexts(path), problems);
        const jetfixture::TOpenedTable fresh = jetfixture::OpenTableRead(path, "test");
        EXPECT_EQ(fresh.rows.Get(0, column), TValue::Text(c.reads));
        for (std::size_t k = 0; k < o.schema.columns.size(); ++k) {
            if (k != column)
                EXPECT_EQ(fresh.rows.Get(0, k), o.rows.Get(0, k)) << k;
        }
        EXPECT_EQ(Exported(path, c.column), c.exported);
    }
}
