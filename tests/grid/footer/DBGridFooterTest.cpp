// The footer of the data-bound grid: results over every record, kept up to
// date on the triggers, paused while a record is edited, carried with the
// row count and with column moves, and drawn as a strip at the bottom.
// The footer is set up as the window's FormCreate does.

#include "GridFixture.h"

#include "Application.h"
#include "MessageBox.h"
#include "SqliteFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QHelpEvent>
#include <QToolTip>
#include <QtTest>

using namespace gridtest;

namespace {

// Columns 4, 5 and 6 show A, B and C (the grid's fallback to one column
// per field, as with the numeric sample).
std::vector<std::string> Numbers(const std::vector<std::string>& rows)
{
    return TableWith("Country VARCHAR(30), Price CURRENCY, ID INTEGER PRIMARY KEY, A INTEGER, B FLOAT, C INTEGER, "
                     "Notes VARCHAR(20)",
                     rows);
}

// "id, a, b, c" for `count` records: a = b = c = the id.
std::vector<std::string> Counting(int count)
{
    std::vector<std::string> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back("'X', 1, " + std::to_string(i) + ", " + std::to_string(i) + ", " + std::to_string(i) + ", " +
                       std::to_string(i) + ", NULL");
    return rows;
}

class TDefaultLocale
{
public:
    explicit TDefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~TDefaultLocale() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

class DBGridFooterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Application()->Initialize(); }
    void edgeCases_data();
    void edgeCases();
    void scrolledToTheEndAndEdited();
    void editorOpenKeepsTheOldResults();
    void insertBegunAndCancelledKeepsTheResults();
    void columnMoveCarriesTheFooterCell();
    void pasteComputesAtItsEnd_data();
    void pasteComputesAtItsEnd();
    void minimumErrorOnATriggerIsShownAndThePassEnds();
    void stripIsDrawnAtTheBottom();
    void wideFigureRunsOnAndShowsWholeInTooltip();
};

void DBGridFooterTest::edgeCases_data()
{
    QTest::addColumn<std::vector<std::string>>("rows");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("comma");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<int>("rowCount");
    const std::vector<std::string> tenTwenty = {"'X', 1, 1, 10, 10, 10, NULL", "'Y', 2, 2, 20, 20, 20, NULL",
                                                "'Z', 3, 3, NULL, NULL, NULL, NULL"};
    QTest::newRow("10, 20 and empty") << tenTwenty << "" << false << "30.00|10.00|0.00" << 6;
    QTest::newRow("empty table") << std::vector<std::string>{} << "" << false << "0.00|0.00|0.00" << 4;
    QTest::newRow("comma locale")
        << std::vector<std::string>{"'X', 1, 1, 1000, 1234.5, 7, NULL", "'Y', 2, 2, 234.5, 0.25, 9, NULL"}
        << "" << true << "1234,50|617,38|7,00" << 5;
    QTest::newRow("cell edit") << tenTwenty << "edit" << false << "60.00|10.00|0.00" << 6;
    QTest::newRow("delete") << tenTwenty << "delete" << false << "20.00|10.00|0.00" << 5;
    QTest::newRow("refresh after another program's change")
        << tenTwenty << "refresh" << false << "115.00|10.00|0.00" << 6;
    QTest::newRow("refresh after another program's insert")
        << tenTwenty << "refresh insert" << false << "35.00|8.75|0.00" << 7;
    QTest::newRow("navigator post of a new record") << tenTwenty << "navigator post" << false << "35.00|7.50|0.00"
                                                     << 7;
    QTest::newRow("navigator post of an edit") << tenTwenty << "navigator edit" << false << "55.00|10.00|0.00" << 6;
}

void DBGridFooterTest::edgeCases()
{
    QFETCH(std::vector<std::string>, rows);
    QFETCH(QString, action);
    QFETCH(bool, comma);
    QFETCH(QString, footer);
    QFETCH(int, rowCount);
    TDefaultLocale locale(comma ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
    TMessageCapture messages;
    TGridFixture f(Numbers(rows));
    ShowFooter(f.Grid());
    if (action == "edit") {
        f.Click(4, 2);
        f.Type(QStringLiteral("40"));  // replaces 10
        f.Key(Qt::Key_Return);
        f.Key(Qt::Key_Return);
        QCOMPARE(f.FileValue("SELECT A FROM Cars WHERE ID = 1"), std::string("40"));
    } else if (action == "delete") {
        f.Press(nbDelete);
    } else if (action == "refresh") {
        fixture::Execute(f.Path(), "UPDATE Cars SET A = 85 WHERE ID = 3");
        f.Press(nbRefresh);
    } else if (action == "refresh insert") {
        fixture::Execute(f.Path(), "INSERT INTO Cars VALUES ('W', 4, 4, 5, 5, 5, NULL)");
        f.Press(nbRefresh);
    } else if (action == "navigator post") {
        f.Press(nbInsert);
        f.Click(4, 2);
        f.Type(QStringLiteral("5"));
        QVERIFY(f.Grid().EditorMode());
        f.Press(nbPost);
        QCOMPARE(f.Count(), std::string("4"));
    } else if (action == "navigator edit") {
        f.Click(4, 3);
        f.Type(QStringLiteral("45"));
        f.Press(nbPost);
        QCOMPARE(f.FileValue("SELECT A FROM Cars WHERE ID = 2"), std::string("45"));
    }
    QCOMPARE(Footer(f.Grid()), footer);
    QCOMPARE(f.Grid().RowCount(), rowCount);
    QVERIFY2(messages.Requests().size() == (action == "delete" ? 1u : 0u), qPrintable(messages.Texts().join('\n')));
}

void DBGridFooterTest::scrolledToTheEndAndEdited()
{
    TGridFixture f(Numbers(Counting(40)));
    ShowFooter(f.Grid());
    QCOMPARE(Footer(f.Grid()), QStringLiteral("820.00|20.50|1.00"));
    f.Key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(f.Table().RecordIndex(), 39);
    f.Click(4, f.Grid().Row());
    const int top = f.Grid().TopRow();
    const int row = f.Grid().Row();
    QVERIFY(top > 2);
    // The last row stands above the strip, wholly in view.
    QVERIFY(f.Grid().CellRect(4, row).bottom() < f.Grid().CellRect(4, f.Grid().RowCount() - 1).top());
    f.Type(QStringLiteral("100"));
    f.Key(Qt::Key_Return);
    QCOMPARE(Footer(f.Grid()), QStringLiteral("880.00|20.50|1.00"));
    QCOMPARE(f.Table().RecordIndex(), 39);
    QCOMPARE(f.Grid().Row(), row);
    QCOMPARE(f.Grid().TopRow(), top);
}

void DBGridFooterTest::editorOpenKeepsTheOldResults()
{
    TGridFixture f(Numbers(Counting(3)));
    ShowFooter(f.Grid());
    f.Click(4, 3);
    f.Type(QStringLiteral("50"));
    QVERIFY(f.Grid().EditorMode());
    QVERIFY(!f.Grid().FloatingFooter().EnableCalculation());
    // An assignment while the record is edited computes nothing.
    f.Grid().FloatingFooter().SetColumnCalc(4, acSUM);
    QCOMPARE(Footer(f.Grid()), QStringLiteral("6.00|2.00|1.00"));
    f.Key(Qt::Key_Tab);
    QVERIFY(f.Grid().FloatingFooter().EnableCalculation());
    QCOMPARE(Footer(f.Grid()), QStringLiteral("54.00|2.00|1.00"));
    // A value that was turned off stays off through an edit.
    f.Grid().FloatingFooter().SetEnableCalculation(false);
    f.Click(4, 2);
    f.Type(QStringLiteral("7"));
    f.Key(Qt::Key_Return);
    QVERIFY(!f.Grid().FloatingFooter().EnableCalculation());
    QCOMPARE(Footer(f.Grid()), QStringLiteral("54.00|2.00|1.00"));
}

void DBGridFooterTest::insertBegunAndCancelledKeepsTheResults()
{
    TGridFixture f(Numbers(Counting(3)));
    ShowFooter(f.Grid());
    f.Press(nbInsert);
    QCOMPARE(f.Grid().RowCount(), 7);
    QCOMPARE(Footer(f.Grid()), QStringLiteral("6.00|2.00|1.00"));
    f.Press(nbCancel);
    QCOMPARE(f.Grid().RowCount(), 6);
    QCOMPARE(Footer(f.Grid()), QStringLiteral("6.00|2.00|1.00"));
    QCOMPARE(f.Grid().FloatingFooter().ColumnCalc(5), acAVG);
    QCOMPARE(f.Count(), std::string("3"));
}

void DBGridFooterTest::columnMoveCarriesTheFooterCell()
{
    TMessageCapture messages;  // answers the navigator's "Delete record?"
    TGridFixture f(Numbers(Counting(3)));
    ShowFooter(f.Grid());
    const int footerRow = f.Grid().RowCount() - 1;
    // A text no computation gives: it survives only if nothing computes.
    f.Grid().SetCells(4, footerRow, QStringLiteral("marker"));
    f.Grid().MoveColumn(4, 7);
    QCOMPARE(f.Grid().Cells(7, footerRow), QStringLiteral("marker"));
    QCOMPARE(f.Grid().FloatingFooter().ColumnCalc(7), acSUM);
    QCOMPARE(f.Grid().FloatingFooter().ColumnCalc(4), acAVG);
    QCOMPARE(f.Grid().Cells(4, footerRow), QStringLiteral("2.00"));
    QCOMPARE(f.Grid().Cells(6, footerRow), QString());
    QCOMPARE(f.Grid().FloatingFooter().ColumnCalc(6), acNONE);
    // The next trigger computes the sum under its new place.
    f.Press(nbDelete);
    QCOMPARE(f.Grid().Cells(7, f.Grid().RowCount() - 1), QStringLiteral("5.00"));
}

void DBGridFooterTest::pasteComputesAtItsEnd_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("footer");
    QTest::addColumn<int>("messageCount");
    QTest::addColumn<QString>("fileA");
    // Pasted into A from its first record: three lines, the third one
    // refused by the field: the two before stay posted and count.
    QTest::newRow("whole paste") << "10\r\n20\r\n30" << "60.00|2.00|1.00" << 0 << "10|20|30";
    QTest::newRow("stopped after two values") << "10\r\n20\r\nabc" << "33.00|2.00|1.00" << 1 << "10|20|3";
    QTest::newRow("stopped at the first value") << "abc\r\n20" << "6.00|2.00|1.00" << 1 << "1|2|3";
}

void DBGridFooterTest::pasteComputesAtItsEnd()
{
    QFETCH(QString, text);
    QFETCH(QString, footer);
    QFETCH(int, messageCount);
    QFETCH(QString, fileA);
    TMessageCapture messages;
    TGridFixture f(Numbers(Counting(3)));
    ShowFooter(f.Grid());
    f.Click(4, 2);
    QGuiApplication::clipboard()->setText(text);
    Guarded([&] { f.Grid().PasteSelectionFromClipboard(); });
    QCOMPARE(int(messages.Requests().size()), messageCount);
    QStringList stored;
    for (int id = 1; id <= 3; ++id)
        stored << QString::fromStdString(f.FileValue("SELECT A FROM Cars WHERE ID = " + std::to_string(id)));
    QCOMPARE(stored.join('|'), fileA);
    QCOMPARE(Footer(f.Grid()), footer);
    // The pause of a record left in edit state by the refused value holds.
    QCOMPARE(f.Grid().FloatingFooter().EnableCalculation(), f.Table().State() == dsBrowse);
}

void DBGridFooterTest::minimumErrorOnATriggerIsShownAndThePassEnds()
{
    TMessageCapture messages;
    TGridFixture f(Numbers(Counting(3)));
    ShowFooter(f.Grid());
    f.Grid().FloatingFooter().SetColumnCalc(7, acMIN);  // Notes: empty texts read 0
    QCOMPARE(f.Grid().Cells(7, f.Grid().RowCount() - 1), QStringLiteral("0.00"));
    // Another program makes the first record's C unreadable and the sum of
    // A larger; a refresh computes: A is done, C fails, Notes is not done.
    fixture::Execute(f.Path(), "UPDATE Cars SET C = '1.2.3', A = 11, Notes = '-5' WHERE ID = 1");
    f.Press(nbRefresh);
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Cell does not contain a float value")});
    QCOMPARE(Footer(f.Grid()), QStringLiteral("16.00|2.00|1.00"));
    QCOMPARE(f.Grid().Cells(7, f.Grid().RowCount() - 1), QStringLiteral("0.00"));
    QCOMPARE(f.Table().RecordIndex(), 0);
    QCOMPARE(f.Table().State(), dsBrowse);
}

void DBGridFooterTest::stripIsDrawnAtTheBottom()
{
    TGridFixture f(Numbers(Counting(3)));
    ShowFooter(f.Grid());
    f.Grid().FloatingFooter().Color = clRed;
    f.Grid().SetLeftCol(1);
    QWidget* viewport = f.Grid().viewport();
    const QImage image = viewport->grab().toImage();
    const int footerRow = f.Grid().RowCount() - 1;
    const QRect sum = f.Grid().CellRect(4, footerRow);
    QCOMPARE(sum.bottom(), viewport->height() - 1);
    // The footer colour under the columns, the grid's colour between the
    // last data row and the strip.
    QCOMPARE(image.pixelColor(sum.left() + 3, sum.bottom() - 2), ColorToQColor(clRed));
    const QRect lastData = f.Grid().CellRect(4, footerRow - 1);
    QVERIFY(lastData.bottom() + 10 < sum.top());
    QCOMPARE(image.pixelColor(sum.left() + 3, lastData.bottom() + 5), ColorToQColor(f.Grid().Color()));
    // The text is drawn: some pixels of the sum's cell are not yellow.
    int ink = 0;
    for (int x = sum.left() + 2; x < sum.right() - 2; ++x)
        for (int y = sum.top() + 3; y < sum.bottom() - 2; ++y)
            ink += image.pixelColor(x, y) != ColorToQColor(clRed);
    QVERIFY(ink > 10);
    // Column 0 of the strip shows no indicator: it is all footer colour
    // inside its edges.
    const QRect indicator = f.Grid().CellRect(0, footerRow);
    for (int x = indicator.left() + 2; x < indicator.right() - 1; ++x)
        for (int y = indicator.top() + 2; y < indicator.bottom() - 1; ++y)
            QCOMPARE(image.pixelColor(x, y), ColorToQColor(clRed));
}

// A sum too wide for its 64-pixel column runs on into the empty footer
// cell on its left; the average beside it, whose left neighbour shows the
// sum, keeps its ellipsis; the tooltip over any of these cells shows the
// whole figure.
void DBGridFooterTest::wideFigureRunsOnAndShowsWholeInTooltip()
{
    TGridFixture f(Numbers({"'X', 1, 1, 123456789, 1234567.5, 7, NULL", "'X', 1, 2, 987654321, 2, 8, NULL"}));
    ShowFooter(f.Grid());
    f.Grid().FloatingFooter().Color = clRed;
    f.Window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Window()));
    QCOMPARE(Footer(f.Grid()), QStringLiteral("1111111110.00|617284.75|7.00"));
    const int footerRow = f.Grid().RowCount() - 1;
    auto at = [&](int col) { return f.Grid().CellRect(col, footerRow).center(); };
    const struct {
        int col;
        QString tip;
    } cases[] = {
        {4, "1111111110.00"}, {3, "1111111110.00"},  // the sum, and where it ran on
        {5, "617284.75"},    {6, "7.00"},            // in their own cells
        {2, ""},             {7, ""},   {0, ""},     // empty cells
    };
    for (const auto& c : cases) {
        QCOMPARE(f.Grid().FooterTextAt(at(c.col)), c.tip);
        if (c.tip.isEmpty())
            continue;
        QHelpEvent help(QEvent::ToolTip, at(c.col), f.Grid().viewport()->mapToGlobal(at(c.col)));
        QCoreApplication::sendEvent(f.Grid().viewport(), &help);
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), c.tip);
    }
    // The sum's ink reaches into column 3's cell, whose own text is empty.
    const QImage image = f.Grid().viewport()->grab().toImage();
    const QRect idCell = f.Grid().CellRect(3, footerRow);
    int ink = 0;
    for (int x = idCell.left() + 2; x < idCell.right() - 1; ++x)
        for (int y = idCell.top() + 3; y < idCell.bottom() - 2; ++y)
            ink += image.pixelColor(x, y) != ColorToQColor(clRed);
    QVERIFY(ink > 10);
}

QTEST_MAIN(DBGridFooterTest)
#include "DBGridFooterTest.moc"
