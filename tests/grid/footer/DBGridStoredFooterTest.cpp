// The footer counts only what the file holds: a paste that the database
// stopped leaves its refused value in the record held in edit mode, and the
// footer's figures stay those of the stored records, through the
// navigator's Cancel and later moves too. Values are read back through a
// connection of their own.

#include "GridFixture.h"

#include "Application.h"
#include "MessageBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLocale>
#include <QtTest>

using namespace gridtest;

namespace {

// Columns 4, 5 and 6 show HP, B and C. HP is checked below 1000.
std::vector<std::string> Horsepower()
{
    return TableWith("Country VARCHAR(30), Price CURRENCY, ID INTEGER PRIMARY KEY, "
                     "HP INTEGER CHECK (HP < 1000), B FLOAT, C INTEGER",
                     {"'X', 1, 1, 100, 1, 1", "'X', 1, 2, 200, 1, 1", "'X', 1, 3, 300, 1, 1",
                      "'X', 1, 4, 400, 1, 1"});
}

class TDefaultLocale
{
public:
    explicit TDefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~TDefaultLocale() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

class DBGridStoredFooterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Application()->Initialize(); }
    void stoppedPasteCountsStoredValues_data();
    void stoppedPasteCountsStoredValues();
};

void DBGridStoredFooterTest::stoppedPasteCountsStoredValues_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("comma");
    QTest::addColumn<QString>("fileHP");
    QTest::addColumn<QString>("footer");
    // The second value breaks the CHECK: the first stays posted, the record
    // of the second is held in edit mode showing 5000 and stored as 200.
    QTest::newRow("refused second value") << "10\n5000\n20" << false << "10|200|300|400"
                                          << "910.00|1.00|1.00";
    QTest::newRow("refused first value") << "5000\n20" << false << "100|200|300|400" << "1000.00|1.00|1.00";
    QTest::newRow("refused last value") << "10\n20\n30\n4000" << false << "10|20|30|400" << "460.00|1.00|1.00";
    // A locale whose numbers the footer reads back from their text.
    QTest::newRow("refused second value, comma locale") << "10\n5000\n20" << true << "10|200|300|400"
                                                        << "910,00|1,00|1,00";
}

void DBGridStoredFooterTest::stoppedPasteCountsStoredValues()
{
    QFETCH(QString, text);
    QFETCH(bool, comma);
    QFETCH(QString, fileHP);
    QFETCH(QString, footer);
    TDefaultLocale locale(comma ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
    TMessageCapture messages;
    TGridFixture f(Horsepower());
    ShowFooter(f.Grid());
    f.Click(4, 2);
    QGuiApplication::clipboard()->setText(text);
    Guarded([&] { f.Grid().PasteSelectionFromClipboard(); });
    QCOMPARE(int(messages.Requests().size()), 1);
    QCOMPARE(f.Table().State(), dsEdit);

    QStringList stored;
    for (int id = 1; id <= 4; ++id)
        stored << QString::fromStdString(f.FileValue("SELECT HP FROM Cars WHERE ID = " + std::to_string(id)));
    QCOMPARE(stored.join('|'), fileHP);
    QCOMPARE(Footer(f.Grid()), footer);

    // The navigator's Cancel drops the shown value; the figures stay.
    f.Press(nbCancel);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(Footer(f.Grid()), footer);
    // So do moves.
    f.Click(4, 2);
    f.Click(4, 5);
    QCOMPARE(Footer(f.Grid()), footer);
    QCOMPARE(int(messages.Requests().size()), 1);
}

QTEST_MAIN(DBGridStoredFooterTest)
#include "DBGridStoredFooterTest.moc"
