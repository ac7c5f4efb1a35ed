// The footer's fast path (numbers worked out from stored values) against
// its text path (each cell's display text read back): random values of
// every numeric kind, floats whose display text rounds among them, under a
// point and a comma locale, must read as the same numbers bit for bit.

#include "ADOTable.h"
#include "ColumnItem.h"
#include "FooterCalc.h"
#include "FooterValue.h"
#include "SqliteFixture.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

std::string Literal(double v)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17g", v);
    std::string text = buffer;
    if (text.find_first_of(".e") == std::string::npos)
        text += ".0";  // stays a REAL literal
    return text;
}

// A value for a numeric column: short decimals, long ones whose 15 digits
// round, whole numbers, huge and tiny ones, text and NULL.
std::string RandomValue(std::mt19937_64& random, bool currency)
{
    std::uniform_int_distribution<int> pick(0, 11);
    std::uniform_real_distribution<double> wide(-1e6, 1e6);
    switch (pick(random)) {
    case 0: return "NULL";
    case 1: return Literal(std::round(wide(random) * 100) / 100);             // 12.34
    case 2: return Literal(wide(random));                                      // 17 digits
    case 3: return Literal(wide(random) * 1e-9);                               // tiny
    case 4: return Literal(wide(random) * 1e12);                               // beyond 1e15
    case 5: return std::to_string(std::int64_t(random() >> (random() % 64))); // whole, up to 2^63
    case 6: return Literal(std::round(wide(random)));                          // whole double
    case 7: return Literal(currency ? wide(random) * 1e4 : wide(random) * 1e290);
    case 8: return "'12.5'";
    case 9: return "'abc'";
    case 10: return Literal(0.1 * double(random() % 1000));                    // 0.30000000000000004
    default: return Literal(std::ldexp(1.0, int(random() % 80) - 40));         // powers of two
    }
}

class FooterFastPath : public ::testing::TestWithParam<QLocale::Language>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("cars.mdb")).toStdString();
        std::vector<std::string> sql = {
            "BEGIN", "CREATE TABLE Cars (I INTEGER, B BIGINT, F FLOAT, C CURRENCY, N NUMERIC, L BOOLEAN, "
            "D DATE, T VARCHAR(20))"};
        std::mt19937_64 random(12345);
        for (int row = 0; row < 3000; ++row) {
            sql.push_back("INSERT INTO Cars VALUES (" + RandomValue(random, false) + ", " +
                          RandomValue(random, false) + ", " + RandomValue(random, false) + ", " +
                          RandomValue(random, true) + ", " + RandomValue(random, false) + ", " +
                          std::to_string(row % 3 == 0 ? 0 : 1) + ", '2024-05-0" + std::to_string(1 + row % 9) +
                          "', " + (row % 2 ? RandomValue(random, false) : std::string("'7 kg'")) + ")");
        }
        sql.push_back("COMMIT");
        fixture::MakeDatabase(path_, sql);
        QLocale::setDefault(QLocale(GetParam(), GetParam() == QLocale::German ? QLocale::Germany
                                                                            : QLocale::UnitedStates));
        table_.SetConnectionString(QStringLiteral("Data Source=%1").arg(QString::fromStdString(path_)));
        table_.SetTableName(QStringLiteral("Cars"));
        table_.Open();
    }

    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    QTemporaryDir dir_;
    std::string path_;
    TADOTable table_;
};

} // namespace

TEST_P(FooterFastPath, GivesTheNumbersOfTheDisplayTexts)
{
    int rounded = 0;
    for (int f = 0; f < table_.FieldCount(); ++f) {
        TField* field = table_.Field(f);
        for (const bool showBooleans : {true, false}) {
            TDBGridColumnItem item;
            item.SetFieldName(field->FieldName());
            const TFooterCellReader reader(item, field, showBooleans, false);
            // The same with the memo of rounded numbers, asked twice.
            TRoundedNumberMemo memo;
            const TFooterCellReader remembering(item, field, showBooleans, false, QLocale(), &memo);
            TColumnCalculation fastSum(acSUM), textSum(acSUM);
            for (int r = -1; r < table_.RecordCount(); ++r) {
                const TFooterNumber fast = reader.Read(r);
                const TFooterNumber text = reader.ReadByText(r);
                ASSERT_TRUE(fast == text) << field->FieldName().toStdString() << " record " << r << ": "
                                          << (r >= 0 ? field->DisplayTextAt(r).toStdString() : "") << " fast "
                                          << fast.kind << "/" << fast.value << " text " << text.kind << "/"
                                          << text.value;
                ASSERT_TRUE(remembering.Read(r) == text) << "memo, first time, record " << r;
                if (r >= 0)
                    ASSERT_TRUE(reader.ReadStored(*table_.BrowseRecords(), std::size_t(r)) == text)
                        << "stored, record " << r;
                ASSERT_TRUE(remembering.Read(r) == text) << "memo, second time, record " << r;
                fastSum.Add(fast);
                textSum.Add(text);
                if (r >= 0 && fast.kind == TFooterNumber::Number) {
                    const TValue v = field->ValueAt(r);
                    if (v.Kind() == TValueKind::Float && v.AsFloat() != fast.value)
                        ++rounded;
                }
            }
            EXPECT_EQ(*fastSum.Result(), *textSum.Result()) << field->FieldName().toStdString();
        }
    }
    // The values include floats whose display text is not the stored value.
    EXPECT_GT(rounded, 500);
}

INSTANTIATE_TEST_SUITE_P(Locales, FooterFastPath, ::testing::Values(QLocale::English, QLocale::German),
                         [](const auto& info) { return info.param == QLocale::German ? "Comma" : "Point"; });
