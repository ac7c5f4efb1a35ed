// The window on a table larger than its first screen: it shows the first
// records at once, with the footer empty, reads the rest in idle time and
// computes the footer then; closing the window during the load ends it
// and leaves the file as it was.

#include "Application.h"
#include "MessageBox.h"
#include "SqliteFixture.h"
#include "FormInFolder.h"
#include "Unit1.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>

namespace {

constexpr int kRecords = 5000;

// Columns 4 to 6 of the window show HorsePower, Cylinders and Year.
std::string MakeCars(const QTemporaryDir& dir)
{
    const std::string path = dir.filePath(QStringLiteral("cars.mdb")).toStdString();
    fixture::MakeDatabase(path, {"CREATE TABLE Cars (Country VARCHAR(30), Price CURRENCY, ID INTEGER PRIMARY KEY, "
                                 "HorsePower INTEGER, Cylinders INTEGER, Year INTEGER)",
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                                     std::to_string(kRecords) +
                                     ") INSERT INTO Cars SELECT 'Italy', i, i, i, i % 8, 1990 + i % 30 FROM n"});
    return path;
}

} // namespace

class LargeTableFormTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Application()->Initialize(); }
    void firstScreenAtOnceRestInIdleTime();
    void closingDuringTheLoadEndsIt();
};

void LargeTableFormTest::firstScreenAtOnceRestInIdleTime()
{
    TMessageCapture messages;
    QTemporaryDir dir;
    const std::string path = MakeCars(dir);
    auto form = CreateIn(dir.path());
    TDBDataGrid* grid = form->DBDataGrid1;
    // Opened with the first screen's records; the footer waits.
    QVERIFY(form->ADOTable1->Loading());
    QVERIFY(form->ADOTable1->LoadedRecordCount() < kRecords);
    // More records than the window shows: the last one read is out of view.
    QVERIFY(grid->CellRect(4, grid->RowCount() - 2).isEmpty());
    QCOMPARE(grid->CellContent(4, 2).text, QStringLiteral("1"));
    QCOMPARE(FooterText(grid, 4), QString());
    form->show();
    QTRY_VERIFY(!form->ADOTable1->Loading());
    QCOMPARE(grid->RowCount(), 2 + kRecords + 1);
    QCOMPARE(FooterText(grid, 4), QString::number(std::stod(fixture::QueryValue(path, "SELECT SUM(HorsePower) FROM Cars")), 'f', 2));
    QCOMPARE(FooterText(grid, 6), QStringLiteral("1990.00"));
    QVERIFY(messages.Requests().empty());
}

void LargeTableFormTest::closingDuringTheLoadEndsIt()
{
    TMessageCapture messages;
    QTemporaryDir dir;
    const std::string path = MakeCars(dir);
    const std::string before = fixture::QueryValue(path, "SELECT COUNT(*) || ':' || TOTAL(HorsePower) FROM Cars");
    auto form = CreateIn(dir.path());
    form->show();
    QVERIFY(form->ADOTable1->Loading());
    QCoreApplication::processEvents();
    form->close();
    form.reset();
    // Nothing runs on after the window is gone, and the file is untouched.
    QCoreApplication::processEvents();
    QCOMPARE(fixture::QueryValue(path, "SELECT COUNT(*) || ':' || TOTAL(HorsePower) FROM Cars"), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("cars.mdb")});
    QVERIFY(messages.Requests().empty());
}

QTEST_MAIN(LargeTableFormTest)
#include "LargeTableFormTest.moc"
