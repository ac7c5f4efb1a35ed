// The footer as FormCreate sets it up: on the numeric sample it shows the
// sum, average and minimum of columns 4 to 6 over all records; with the
// stored columns an empty strip; an unreadable first value under the
// minimum gives one message and a window that still works.

#include "Application.h"
#include "MessageBox.h"
#include "SampleData.h"
#include "SqliteFixture.h"
#include "FormInFolder.h"
#include "Unit1.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The value of `sql` through a connection of its own, in the footer's format.
QString Expected(const std::string& path, const std::string& sql)
{
    return QString::number(std::stod(fixture::QueryValue(path, sql)), 'f', 2);
}

} // namespace

class FooterFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Application()->Initialize(); }
    void numericSampleShowsTotalsOfAllRecords();
    void storedColumnsGiveAnEmptyStrip();
    void unreadableFirstMinimumIsOneMessage();
};

void FooterFormTest::numericSampleShowsTotalsOfAllRecords()
{
    TMessageCapture messages;
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("cars.mdb")).toStdString();
    WriteCarsSample(path, TCarsVariant::Numeric);
    auto form = CreateIn(dir.path());
    QVERIFY2(messages.Requests().empty(), qPrintable(messages.Texts().join('\n')));
    TDBDataGrid* grid = form->DBDataGrid1;
    const int records = std::stoi(fixture::QueryValue(path, "SELECT COUNT(*) FROM Cars"));
    QVERIFY(records > 12);  // more than the grid shows at once
    QVERIFY(grid->FloatingFooter().Visible());
    QCOMPARE(grid->RowCount(), 2 + records + 1);
    QCOMPARE(grid->FloatingFooter().ColumnCalc(4), acSUM);
    QCOMPARE(grid->FloatingFooter().ColumnCalc(5), acAVG);
    QCOMPARE(grid->FloatingFooter().ColumnCalc(6), acMIN);
    QCOMPARE(grid->CellContent(4, 0).text, QStringLiteral("HorsePower"));
    QCOMPARE(FooterText(grid, 4), Expected(path, "SELECT SUM(HorsePower) FROM Cars"));
    QCOMPARE(FooterText(grid, 5), Expected(path, "SELECT AVG(Cylinders) FROM Cars"));
    QCOMPARE(FooterText(grid, 6), Expected(path, "SELECT MIN(Year) FROM Cars"));
    QCOMPARE(FooterText(grid, 3), QString());
    // The computation moved nothing.
    QCOMPARE(form->ADOTable1->RecordIndex(), 0);
    QCOMPARE(grid->Row(), 2);
    QCOMPARE(grid->TopRow(), 2);
}

void FooterFormTest::storedColumnsGiveAnEmptyStrip()
{
    TMessageCapture messages;
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("cars.mdb")).toStdString();
    WriteCarsSample(path, TCarsVariant::Standard);
    auto form = CreateIn(dir.path());
    QVERIFY2(messages.Requests().empty(), qPrintable(messages.Texts().join('\n')));
    TDBDataGrid* grid = form->DBDataGrid1;
    QCOMPARE(grid->ColCount(), 4);
    QVERIFY(grid->FloatingFooter().Visible());
    for (int c = 4; c <= 6; ++c)
        QCOMPARE(grid->FloatingFooter().ColumnCalc(c), acNONE);
    for (int c = 0; c < 4; ++c)
        QCOMPARE(FooterText(grid, c), QString());
    // Inserting and posting a record changes nothing in the strip.
    const int rows = grid->RowCount();
    form->ADOTable1->Insert();
    form->ADOTable1->FieldByName(QStringLiteral("Country"))->SetText(QStringLiteral("Italy"));
    form->ADOTable1->Post();
    QCOMPARE(grid->RowCount(), rows + 1);
    for (int c = 0; c < 7; ++c) {
        QCOMPARE(FooterText(grid, c), QString());
        QCOMPARE(grid->FloatingFooter().ColumnCalc(c), acNONE);
    }
    QVERIFY(messages.Requests().empty());
}

void FooterFormTest::unreadableFirstMinimumIsOneMessage()
{
    TMessageCapture messages;
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("cars.mdb")).toStdString();
    // Column 6 shows the text field "Year": its first record reads "1.2.3".
    fixture::MakeDatabase(path, {"CREATE TABLE Cars (Country VARCHAR(30), Price CURRENCY, ID INTEGER PRIMARY KEY, "
                                 "HorsePower INTEGER, Cylinders INTEGER, Year VARCHAR(10))",
                                 "INSERT INTO Cars VALUES ('Italy', 10, 1, 100, 4, '1.2.3')",
                                 "INSERT INTO Cars VALUES ('Japan', 20, 2, 150, 6, '1999')",
                                 "INSERT INTO Cars VALUES ('USA', 30, 3, 200, 8, '2001')"});
    auto form = CreateIn(dir.path());
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Cell does not contain a float value")});
    TDBDataGrid* grid = form->DBDataGrid1;
    QCOMPARE(FooterText(grid, 4), QStringLiteral("450.00"));
    QCOMPARE(FooterText(grid, 5), QStringLiteral("6.00"));
    QCOMPARE(FooterText(grid, 6), QString());
    QCOMPARE(grid->FloatingFooter().ColumnCalc(6), acMIN);
    // The window still works: moves, and a record without the bad value
    // first gives a minimum.
    messages.Clear();
    form->show();
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(form->ADOTable1->RecordIndex(), 1);
    QVERIFY(messages.Requests().empty());
    form->ADOTable1->First();
    form->ADOTable1->Delete();
    QVERIFY(messages.Requests().empty());
    QCOMPARE(FooterText(grid, 4), QStringLiteral("350.00"));
    QCOMPARE(FooterText(grid, 6), QStringLiteral("1999.00"));
}

QTEST_MAIN(FooterFormTest)
#include "FooterFormTest.moc"
