// The footer's plain parts: the number reader, the calculations, the result
// format, the footer row's cells and the strip's geometry.

#include "FloatingFooter.h"
#include "FooterCalc.h"
#include "FooterNumber.h"
#include "FooterStrip.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The two locales every reading and format case runs under: point decimal with comma grouping, and
// comma decimal with point grouping.
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);
const QLocale kComma(QLocale::German, QLocale::Germany);

// Turns a reading into text so that a failing EXPECT_EQ shows what was read; std::to_string prints
// only six decimals, so the exact == checks that follow are still needed to compare numbers bit
// for bit.
std::string Describe(const TFooterNumber& n)
{
    switch (n.kind) {
    case TFooterNumber::Empty: return "empty";
    case TFooterNumber::Unreadable: return "unreadable";
    case TFooterNumber::Number: break;
    }
    return std::to_string(n.value);
}

// Shorthands for the three kinds of reading the cases expect: a number, empty text and unreadable
// text.
TFooterNumber N(double v) { return TFooterNumber::Of(v); }
const TFooterNumber kEmpty = TFooterNumber::EmptyText();
const TFooterNumber kBad = TFooterNumber::NotANumber();

// One display text with its expected reading under each separator set.
struct ReaderCase {
    const char* text;
    TFooterNumber point;  // with "." decimal and "," thousands
    TFooterNumber comma;  // with "," decimal and "." thousands
};

} // namespace

TEST(FooterNumber, ReadsDisplayTextsInBothLocales)
{
    // Group separators are dropped and the decimal one kept, so "1.2.3" reads as 123 with the
    // comma set but is unreadable with the point set. Parentheses negate, tags are skipped and
    // trailing words such as " kg" are ignored. Text without digits reads as empty, but the
    // expected results treat an e or E in it as the start of an exponent, so "Tesla", "True" and
    // "(MEMO)" are unreadable.
    const std::vector<ReaderCase> cases = {
        {"$1,200.00", N(1200), N(1.2)},
        {"(12.50)", N(-12.5), N(-1250)},
        {"(12,50)", N(-1250), N(-12.5)},
        {"7 kg", N(7), N(7)},
        {"", kEmpty, kEmpty},
        {"1.2.3", kBad, N(123)},
        {"1,2,3", N(123), kBad},
        {"2024-05-01", kBad, kBad},
        {"<b>42</b>", N(42), N(42)},
        {"<font color=red>-3.5</font>", N(-3.5), N(-35)},
        {"-8", N(-8), N(-8)},
        {"USD -1.5e3", N(-1500), N(-15e3)},
        {"EUR 5", kBad, kBad},  // the "E" of "EUR" starts the reading
        {"1.5E+3 units", N(1500), N(15e3)},
        {"abc", kEmpty, kEmpty},
        {"Tesla", kBad, kBad},
        {"True", kBad, kBad},
        {"(MEMO)", kBad, kBad},
        {"  12  ", N(12), N(12)},
        {"12-", kBad, kBad},
        {"0.1", N(0.1), N(1)},
        {"0,1", N(1), N(0.1)},
        {"99999999999999999999", N(1e20), N(1e20)},
    };
    // The separators are taken from each locale once and reused for every case.
    const TNumberSeparators point = TNumberSeparators::Of(kPoint);
    const TNumberSeparators comma = TNumberSeparators::Of(kComma);
    for (const ReaderCase& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(Describe(ReadFooterNumber(text, point)), Describe(c.point)) << c.text << " (point)";
        EXPECT_EQ(Describe(ReadFooterNumber(text, comma)), Describe(c.comma)) << c.text << " (comma)";
        // Compares the whole reading exactly, which Describe's rounded text cannot do for a value
        // such as 0.1.
        EXPECT_TRUE(ReadFooterNumber(text, point) == c.point) << c.text;
        EXPECT_TRUE(ReadFooterNumber(text, comma) == c.comma) << c.text;
    }
}

TEST(FooterNumber, ParseDecimalTakesOnlyPlainNumbers)
{
    // Only a sign, digits with at most one point and an exponent that has digits are taken; hex,
    // inf and nan are refused, although strtod would accept them.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"12.5", true}, {"-3e+20", true}, {"+4", true}, {".5", true}, {"5.", true},
        {"", false}, {".", false}, {"1.2.3", false}, {"1e", false}, {"--1", false}, {"inf", false},
        {"nan", false}, {"0x10", false}, {"1-2", false},
    };
    for (const auto& [text, ok] : cases) {
        double v = 0;
        EXPECT_EQ(ParseDecimal(text, v), ok) << text;
    }
    double v = 0;
    // "0.1" must give exactly the double that the literal 0.1 names.
    ASSERT_TRUE(ParseDecimal("0.1", v));
    EXPECT_EQ(v, 0.1);
}

TEST(FooterCalc, SumAverageAndMinimumOverRows)
{
    struct Case {
        const char* name;
        std::vector<TFooterNumber> rows;
        double sum, avg, min;
    };
    // The average divides by every row added, empty or unreadable: 10, 20 and an empty row give 30
    // / 3 = 10, and 4, unreadable, 2 give 6 / 3 = 2. For the minimum an empty row counts as 0, so
    // 10, 20, empty gives 0.
    const std::vector<Case> cases = {
        {"10 20 empty", {N(10), N(20), kEmpty}, 30, 10, 0},
        {"one empty row (empty table)", {kEmpty}, 0, 0, 0},
        {"unreadable counted by the average only", {N(4), kBad, N(2)}, 6, 2, 2},
        {"negative minimum", {N(3), N(-7.5), N(1)}, -3.5, -3.5 / 3, -7.5},
        {"minimum seeded by the first row", {N(5), N(9)}, 14, 7, 5},
    };
    for (const Case& c : cases) {
        TColumnCalculation sum(acSUM), avg(acAVG), min(acMIN);
        for (const TFooterNumber& n : c.rows) {
            sum.Add(n);
            avg.Add(n);
            min.Add(n);
        }
        EXPECT_EQ(*sum.Result(), c.sum) << c.name;
        EXPECT_EQ(*avg.Result(), c.avg) << c.name;
        EXPECT_EQ(*min.Result(), c.min) << c.name;
    }
    // A calculation that was given no rows has no result, whereas one empty row gives 0.
    EXPECT_FALSE(TColumnCalculation(acSUM).Result().has_value());
}

TEST(FooterCalc, MinimumOfAnUnreadableFirstRowIsAnError)
{
    // Seeding the minimum with an unreadable row throws EDataGridError, and the test checks its
    // message.
    TColumnCalculation min(acMIN);
    try {
        min.Add(kBad);
        FAIL() << "no error";
    } catch (const EDataGridError& error) {
        EXPECT_STREQ(error.what(), "Cell does not contain a float value");
    }
    // The sum and the average of the same rows are no error.
    TColumnCalculation sum(acSUM);
    // An unreadable row adds nothing to the sum, so the result is just 2.
    sum.Add(kBad);
    sum.Add(N(2));
    EXPECT_EQ(*sum.Result(), 2);
}

TEST(FooterCalc, KindsAndOrdinals)
{
    // Each kind keeps a fixed ordinal. Only SUM, AVG and MIN are computed kinds.
    const std::vector<std::pair<TColumnCalcType, int>> ordinals = {
        {acNONE, 0}, {acSUM, 1}, {acAVG, 2}, {acCOUNT, 3}, {acMIN, 4},
        {acMAX, 5}, {acSPREAD, 6}, {acCUSTOM, 7}, {acDISTINCT, 8}, {acSTDDEV, 9},
    };
    for (const auto& [calc, ordinal] : ordinals) {
        EXPECT_EQ(int(calc), ordinal);
        EXPECT_EQ(IsComputedCalc(calc), calc == acSUM || calc == acAVG || calc == acMIN) << ordinal;
    }
}

TEST(FooterCalc, ResultsThroughTheFloatFormat)
{
    struct Case {
        const char* format;
        double value;
        const char* point;
        const char* comma;
    };
    // The format is applied printf-style with the locale's decimal separator and no grouping. %.0f
    // on 2.5 gives 2, rounding the half to even, and a format that cannot be used falls back to
    // two decimals.
    const std::vector<Case> cases = {
        {"%.2f", 1234.5, "1234.50", "1234,50"},
        {"%.2f", -12.5, "-12.50", "-12,50"},
        {"%.2f", 0, "0.00", "0,00"},
        {"%.2f", 1e7, "10000000.00", "10000000,00"},
        {"%.2f", 2.675, "2.67", "2,67"},  // the double below 2.675
        {"%.0f", 2.5, "2", "2"},
        {"%.3e", 1234.5, "1.234e+03", "1,234e+03"},
        {"nonsense", 1.5, "1.50", "1,50"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatFooterFloat(QString::fromLatin1(c.format), c.value, kPoint).toStdString(), c.point) << c.format;
        EXPECT_EQ(FormatFooterFloat(QString::fromLatin1(c.format), c.value, kComma).toStdString(), c.comma) << c.format;
    }
}

namespace {

// Records what the footer reports to its host. colCount is the column count the footer asks for,
// and the test changes it to show which stored calculations come into view.
class FakeHost : public TFooterHost
{
public:
    int colCount = 7;
    std::vector<int> assigned;
    int visibleChanges = 0;
    int FooterColCount() const override { return colCount; }
    void FooterVisibleChanged() override { ++visibleChanges; }
    void FooterCalcAssigned(int col) override { assigned.push_back(col); }
    void FooterTextChanged() override {}
};

} // namespace

TEST(FloatingFooter, CalculationsBelongToTheFooterCells)
{
    FakeHost host;
    TFloatingFooter footer(host);
    EXPECT_FALSE(footer.Visible());
    EXPECT_TRUE(footer.EnableCalculation());
    EXPECT_EQ(footer.Color, clBtnFace);
    EXPECT_EQ(footer.BorderColor, clNone);
    EXPECT_TRUE(footer.CalculateHiddenRows);

    // Setting the same visibility twice notifies the host only once.
    footer.SetVisible(true);
    footer.SetVisible(true);
    EXPECT_EQ(host.visibleChanges, 1);

    footer.SetColumnCalc(4, acSUM);
    footer.SetColumnCalc(10, acMIN);  // beyond the columns: accepted
    footer.SetColumnCalc(-1, acAVG);  // ignored
    // Column 10 is reported as assigned even though there are only 7 columns, while -1 is neither
    // stored nor reported.
    EXPECT_EQ(host.assigned, (std::vector<int>{4, 10}));
    EXPECT_EQ(footer.ColumnCalc(4), acSUM);
    // ColumnCalc answers only within FooterColCount, so with 7 columns the stored MIN at column 10
    // reads as NONE.
    EXPECT_EQ(footer.ColumnCalc(10), acNONE);
    EXPECT_EQ(footer.ColumnCalc(-1), acNONE);

    // Stored with the cell: more columns show it, until the row moves.
    host.colCount = 12;
    EXPECT_EQ(footer.ColumnCalc(10), acMIN);
    host.colCount = 7;
    // CarryToNewLastRow runs while there are 7 columns. Afterwards column 10's MIN is gone even
    // with 12 columns, but column 4 keeps both its calculation and its text.
    footer.SetText(4, QStringLiteral("30.00"));
    footer.CarryToNewLastRow();
    host.colCount = 12;
    EXPECT_EQ(footer.ColumnCalc(10), acNONE);
    EXPECT_EQ(footer.ColumnCalc(4), acSUM);
    EXPECT_EQ(footer.Text(4), QStringLiteral("30.00"));

    // A column move takes text and calculation along.
    footer.ColumnMoved(4, 6);
    EXPECT_EQ(footer.ColumnCalc(4), acNONE);
    EXPECT_EQ(footer.ColumnCalc(6), acSUM);
    EXPECT_EQ(footer.Text(6), QStringLiteral("30.00"));
    EXPECT_EQ(footer.Text(4), QString());

    // Showing the footer again starts empty.
    footer.SetVisible(false);
    footer.SetVisible(true);
    EXPECT_EQ(footer.ColumnCalc(6), acNONE);
    EXPECT_EQ(footer.Text(6), QString());
}

TEST(FooterStrip, CellsFollowTheColumnsAndTheBottomEdge)
{
    // Column 0 is 11 pixels wide, followed by five columns of 100. Two fixed rows and three data
    // rows are each 22 high.
    TGridGeometry g;
    g.colWidths = {11, 100, 100, 100, 100, 100};
    g.fixedRowHeights = {22, 22};
    g.rowHeight = 22;
    g.dataRowCount = 3;
    g.footer = true;
    g.viewportWidth = 300;
    g.viewportHeight = 200;
    g.topRow = 2;
    g.leftCol = 1;

    TFooterStripGeometry strip = FooterStripGeometry(TGridLayout(g));
    // The strip lies on the viewport's bottom edge, not under the last data row: 200 − 22 = 178,
    // across the full width of 300.
    EXPECT_EQ(strip.strip, QRect(0, 178, 300, 22));
    // Column 0 comes first, then columns 1 to 3 from leftCol. Column 3 starts at 211, so it ends
    // past the viewport and 11 + 3 × 100 = 311 is capped to 300 in underColumns.
    ASSERT_EQ(strip.cells.size(), 4u);
    EXPECT_EQ(strip.cells[0].col, 0);
    EXPECT_EQ(strip.cells[0].rect, QRect(0, 178, 11, 22));
    EXPECT_EQ(strip.cells[1].rect, QRect(11, 178, 100, 22));
    EXPECT_EQ(strip.cells[3].col, 3);
    EXPECT_EQ(strip.underColumns, QRect(0, 178, 300, 22));

    // Scrolled sideways: column 0, then the columns from LeftCol.
    g.leftCol = 4;
    strip = FooterStripGeometry(TGridLayout(g));
    std::vector<int> cols;
    for (const TFooterStripCell& cell : strip.cells)
        cols.push_back(cell.col);
    // With leftCol 4 only columns 4 and 5 follow, so underColumns ends where they end: 11 + 100 +
    // 100 = 211.
    EXPECT_EQ(cols, (std::vector<int>{0, 4, 5}));
    EXPECT_EQ(strip.cells[1].rect.left(), 11);
    EXPECT_EQ(strip.underColumns.width(), 211);

    // Without a footer there is no strip.
    g.footer = false;
    EXPECT_TRUE(FooterStripGeometry(TGridLayout(g)).strip.isEmpty());
}
