// The grid on a table that opened with its first records only. The test
// reads the rest itself (LoadSlice, LoadAll) or lets the idle-time loader
// do it, so a load is as slow as the test wants with no waiting: every move
// that reaches past the records read gives what it gives after a full read;
// the footer stays empty until the load ends and computes once then; a long
// read shows a busy cursor and its progress; edits during the load reach the
// file once; a read error ends the load with the records read so far.

#include "GridFixture.h"

#include "Application.h"
#include "DataSetLoader.h"
#include "MessageBox.h"
#include "SqliteFixture.h"

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QScrollBar>
#include <QtTest>

#include <filesystem>
#include <functional>

using namespace gridtest;

namespace {

constexpr int kRecords = 60;
constexpr std::size_t kFirstRows = 15;   // more than the grid shows

// Columns 4, 5 and 6 show A, B and C; record i (0-based) has A = B = C =
// i + 1.
std::vector<std::string> Numbered(int count, const std::string& journalMode = "delete")
{
    std::vector<std::string> statements = TableWith(
        "Country VARCHAR(30), Price CURRENCY, ID INTEGER PRIMARY KEY, A INTEGER, B FLOAT, C INTEGER, Notes VARCHAR(20)");
    statements.insert(statements.begin(), "PRAGMA journal_mode=" + journalMode);
    statements.push_back("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                         std::to_string(count) + ") INSERT INTO Cars SELECT 'X', 1, i, i, i, i, NULL FROM n");
    return statements;
}

// Opens the fixture's table with its first `firstRows` records read
// (0: all of them).
void OpenReading(TGridFixture& f, std::size_t firstRows)
{
    f.Table().SetFirstReadRows(firstRows);
    f.Table().Open();
}

// What an action leaves: the current record and cell, the first row in
// view, the table's state, the value shown in column A, and the file.
QString Outcome(TGridFixture& f)
{
    TDBDataGrid& g = f.Grid();
    return QStringLiteral("record %1 cell %2,%3 top %4 state %5 A %6 file %7")
        .arg(f.Table().RecordIndex())
        .arg(g.Col())
        .arg(g.Row())
        .arg(g.TopRow())
        .arg(int(f.Table().State()))
        .arg(f.Shown(4, g.Row()))
        .arg(QString::fromStdString(f.FileValue("SELECT COUNT(*) || ':' || TOTAL(A) FROM Cars")));
}

// Hears the waits of the table after the grid does, and notes what the
// window shows meanwhile.
class TWaitProbe : public TDataLink
{
public:
    explicit TWaitProbe(TDBDataGrid& grid) : grid_(grid) {}
    int progress = 0;
    bool busyCursorSeen = false;
    QString notice;

protected:
    void LoadWait(TLoadWait phase, std::size_t) override
    {
        if (phase != TLoadWait::Progress)
            return;
        ++progress;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        busyCursorSeen = busyCursorSeen || (cursor && cursor->shape() == Qt::WaitCursor);
        notice = grid_.FooterNotice();
    }

private:
    TDBDataGrid& grid_;
};

} // namespace

class DBGridLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Application()->Initialize(); }
    void movesPastTheRecordsReadMatchAFullRead_data();
    void movesPastTheRecordsReadMatchAFullRead();
    void rowsGrowWithEachSlice();
    void footerStaysEmptyUntilTheLoadEnds();
    void footerOwedByTheLoadComputesWhenTheEditEnds();
    void footerAfterChangesDuringTheLoadMatchesAFullRead_data();
    void footerAfterChangesDuringTheLoadMatchesAFullRead();
    void minimumErrorShowsWhenTheLoadEnds();
    void longReadShowsBusyCursorAndProgress();
    void editsInsertsAndDeletesDuringTheLoadReachTheFileOnce();
    void loaderReadsTheRestInIdleTime();
    void readErrorEndsTheLoadWithTheRecordsRead();
    void refreshFailingDuringTheLoadMarksItIncomplete();
    void insertAfterTheLastRecordReadMatchesAFullRead();
};

void DBGridLoadTest::movesPastTheRecordsReadMatchAFullRead_data()
{
    // Each action starts on the last record read (record 14, row 16).
    QTest::addColumn<QString>("action");
    QTest::newRow("Down") << "down";
    QTest::newRow("Page Down") << "page down";
    QTest::newRow("Ctrl+End") << "ctrl end";
    QTest::newRow("wheel down") << "wheel";
    QTest::newRow("Tab on the last cell") << "tab";
    QTest::newRow("Enter with AdvanceInsert on the last cell") << "enter";
    QTest::newRow("navigator Last") << "last";
    QTest::newRow("scroll bar thumb dragged to the end") << "thumb";
    QTest::newRow("paste of more lines than are read") << "paste";
    QTest::newRow("refresh") << "refresh";
}

void DBGridLoadTest::movesPastTheRecordsReadMatchAFullRead()
{
    QFETCH(QString, action);
    QString outcomes[2];
    for (const std::size_t firstRows : {kFirstRows, std::size_t(0)}) {
        TMessageCapture messages;
        TGridFixture f(Numbered(kRecords), false);
        OpenReading(f, firstRows);
        QCOMPARE(f.Table().Loading(), firstRows != 0);
        TDBDataGrid& g = f.Grid();
        g.Navigation().AdvanceOnEnter = true;
        g.Navigation().SetAdvanceInsert(true);
        for (int i = 1; i < int(kFirstRows); ++i)
            f.Key(Qt::Key_Down);
        QCOMPARE(f.Table().RecordIndex(), int(kFirstRows) - 1);
        QScrollBar* bar = g.verticalScrollBar();
        if (action == "down") {
            f.Key(Qt::Key_Down);
        } else if (action == "page down") {
            f.Key(Qt::Key_PageDown);
            f.Key(Qt::Key_PageDown);
        } else if (action == "ctrl end") {
            f.Key(Qt::Key_End, Qt::ControlModifier);
        } else if (action == "wheel") {
            f.Wheel(-3);
        } else if (action == "tab") {
            f.Key(Qt::Key_End);
            f.Key(Qt::Key_Tab);
        } else if (action == "enter") {
            f.Key(Qt::Key_End);
            f.Key(Qt::Key_Return);   // opens the editor
            f.Key(Qt::Key_Return);   // ends it and moves on
        } else if (action == "last") {
            f.Press(nbLast);
        } else if (action == "thumb") {
            bar->setValue(0);
            bar->setSliderDown(true);
            bar->setValue(bar->maximum());
            bar->setSliderDown(false);
        } else if (action == "paste") {
            f.Click(4, g.Row());
            QGuiApplication::clipboard()->setText(QStringLiteral("101\n102\n103\n104\n105\n106\n107\n"));
            g.PasteSelectionFromClipboard();
        } else if (action == "refresh") {
            f.Press(nbRefresh);
        }
        QVERIFY2(messages.Requests().empty(), qPrintable(messages.Texts().join('\n')));
        // The row count shows every record read, and the scroll bar's end
        // is the last of them.
        QCOMPARE(g.RowCount(), 2 + f.Table().LoadedRecordCount());
        outcomes[firstRows == 0 ? 1 : 0] = Outcome(f);
    }
    QCOMPARE(outcomes[0], outcomes[1]);
}

void DBGridLoadTest::rowsGrowWithEachSlice()
{
    TGridFixture f(Numbered(10000), false);
    OpenReading(f, kFirstRows);
    TDBDataGrid& g = f.Grid();
    QCOMPARE(g.RowCount(), 2 + int(kFirstRows));
    const int range = g.verticalScrollBar()->maximum();
    f.Table().LoadSlice(20);
    QVERIFY(f.Table().Loading());
    QCOMPARE(g.RowCount(), 2 + f.Table().LoadedRecordCount());
    QVERIFY(f.Table().LoadedRecordCount() >= 25);
    QVERIFY(g.verticalScrollBar()->maximum() > range);
    QCOMPARE(f.Shown(4, g.RowCount() - 1), QString::number(f.Table().LoadedRecordCount()));
    // A step of the scroll bar onto the end of the rows read reads a page
    // more, not the whole table.
    QScrollBar* bar = g.verticalScrollBar();
    const int before = f.Table().LoadedRecordCount();
    bar->setValue(bar->maximum() - 1);
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QVERIFY(f.Table().Loading());
    QVERIFY(f.Table().LoadedRecordCount() > before);
    QCOMPARE(g.RowCount(), 2 + f.Table().LoadedRecordCount());
    QVERIFY(bar->value() < bar->maximum());
    // Nothing moved.
    QCOMPARE(f.Table().RecordIndex(), 0);
    QCOMPARE(g.Row(), 2);
}

void DBGridLoadTest::footerStaysEmptyUntilTheLoadEnds()
{
    TMessageCapture messages;
    TGridFixture f(Numbered(kRecords), false);
    OpenReading(f, kFirstRows);
    TDBDataGrid& g = f.Grid();
    ShowFooter(g);
    QCOMPARE(Footer(g), QStringLiteral("||"));
    f.Table().LoadSlice(10);
    QCOMPARE(Footer(g), QStringLiteral("||"));
    // An edit posted during the load is no trigger either.
    f.Click(4, 2);
    f.Type(QStringLiteral("50"));
    f.Key(Qt::Key_Return);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.FileValue("SELECT A FROM Cars WHERE ID = 1"), std::string("50"));
    QCOMPARE(Footer(g), QStringLiteral("||"));
    // Sum of 1..60 with 1 replaced by 50; average of 1..60; minimum 1.
    f.Table().LoadAll();
    QCOMPARE(Footer(g), QStringLiteral("1879.00|30.50|1.00"));
    QCOMPARE(g.RowCount(), 2 + kRecords + 1);
    QVERIFY(messages.Requests().empty());
}

void DBGridLoadTest::footerOwedByTheLoadComputesWhenTheEditEnds()
{
    TGridFixture f(Numbered(kRecords), false);
    OpenReading(f, kFirstRows);
    TDBDataGrid& g = f.Grid();
    ShowFooter(g);
    f.Click(4, 2);
    f.Type(QStringLiteral("9"));
    QVERIFY(g.EditorMode());
    // The load ends while the edit pauses the footer: nothing yet.
    f.Table().LoadAll();
    QVERIFY(g.EditorMode());
    QCOMPARE(Footer(g), QStringLiteral("||"));
    f.Key(Qt::Key_Escape);
    f.Key(Qt::Key_Escape);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(Footer(g), QStringLiteral("1830.00|30.50|1.00"));
}

void DBGridLoadTest::footerAfterChangesDuringTheLoadMatchesAFullRead_data()
{
    // The footer's calculations run along with the load; whatever changes
    // what its cells read must give the results of a full read.
    QTest::addColumn<QString>("action");
    QTest::newRow("nothing") << "";
    QTest::newRow("column moved") << "move";
    QTest::newRow("record deleted") << "delete";
    QTest::newRow("record edited") << "edit";
    QTest::newRow("calculation switched off and on") << "switch";
    QTest::newRow("calculation changed") << "calc";
}

void DBGridLoadTest::footerAfterChangesDuringTheLoadMatchesAFullRead()
{
    QFETCH(QString, action);
    QString results[2];
    for (const std::size_t firstRows : {kFirstRows, std::size_t(0)}) {
        TMessageCapture messages;
        TGridFixture f(Numbered(kRecords), false);
        OpenReading(f, firstRows);
        TDBDataGrid& g = f.Grid();
        ShowFooter(g);
        f.Table().LoadSlice(10);
        if (action == "move") {
            g.MoveColumn(4, 6);
        } else if (action == "delete") {
            f.Table().First();
            f.Table().Delete();
        } else if (action == "edit") {
            f.Table().Edit();
            f.Table().FieldByName(QStringLiteral("B"))->SetText(QStringLiteral("1000"));
            f.Table().Post();
        } else if (action == "switch") {
            g.FloatingFooter().SetEnableCalculation(false);
            f.Table().LoadSlice(10);
            g.FloatingFooter().SetEnableCalculation(true);
        } else if (action == "calc") {
            g.FloatingFooter().SetColumnCalc(5, acMIN);
        }
        f.Table().LoadSlice(10);
        f.Table().LoadAll();
        QVERIFY2(messages.Requests().empty(), qPrintable(messages.Texts().join('\n')));
        QStringList texts;
        for (int c = 1; c < g.ColCount(); ++c)
            texts << g.Cells(c, g.RowCount() - 1);
        results[firstRows == 0 ? 1 : 0] = texts.join(QLatin1Char('|'));
    }
    QCOMPARE(results[0], results[1]);
    QVERIFY(results[1].contains(QStringLiteral(".00")));
}

void DBGridLoadTest::minimumErrorShowsWhenTheLoadEnds()
{
    TMessageCapture messages;
    std::vector<std::string> statements = Numbered(kRecords);
    statements.push_back("UPDATE Cars SET C = '1.2.3' WHERE ID = 1");
    TGridFixture f(statements, false);
    OpenReading(f, kFirstRows);
    ShowFooter(f.Grid());
    f.Table().LoadSlice(10);
    QVERIFY(messages.Requests().empty());
    f.Table().LoadAll();
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral("Cell does not contain a float value")});
    QCOMPARE(Footer(f.Grid()), QStringLiteral("1830.00|30.50|"));
}

void DBGridLoadTest::longReadShowsBusyCursorAndProgress()
{
    // More records than one step of a long read, so that it reports its
    // progress; the delay is cut to nothing instead of waiting for it.
    constexpr int kMany = 70000;
    for (const QString action : {QStringLiteral("ctrl end"), QStringLiteral("refresh")}) {
        TMessageCapture messages;
        TGridFixture f(Numbered(kMany), false);
        OpenReading(f, action == "refresh" ? 0 : kFirstRows);
        TDBDataGrid& g = f.Grid();
        ShowFooter(g);
        g.SetBusyCursorDelay(0);
        TWaitProbe probe(g);
        probe.SetDataSource(&f.Source());
        if (action == "refresh")
            f.Press(nbRefresh);
        else
            f.Key(Qt::Key_End, Qt::ControlModifier);
        QVERIFY2(probe.progress > 0, qPrintable(action));
        QVERIFY(probe.busyCursorSeen);
        // The first report comes after one step of 65536 records.
        const int read = action == "refresh" ? 65536 : 65536 + int(kFirstRows);
        QCOMPARE(probe.notice, QStringLiteral("Reading records... %1 so far").arg(QLocale().toString(read)));
        // Both go when the read ends.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(g.FooterNotice(), QString());
        QCOMPARE(g.RowCount(), 2 + kMany + 1);
        QVERIFY(messages.Requests().empty());
    }
}

void DBGridLoadTest::editsInsertsAndDeletesDuringTheLoadReachTheFileOnce()
{
    for (const char* mode : {"delete", "wal"}) {
        TMessageCapture messages;
        TGridFixture f(Numbered(kRecords, mode), false);
        OpenReading(f, kFirstRows);
        TDBDataGrid& g = f.Grid();
        g.Navigation().AllowInsertRow = true;
        g.Navigation().AllowDeleteRow = true;
        // Edit record 1 (ID 2), insert a record before record 2, delete
        // record 0 (ID 1), each between slices.
        f.Click(4, 3);
        f.Type(QStringLiteral("77"));
        f.Key(Qt::Key_Return);
        f.Table().LoadSlice(5);
        f.Key(Qt::Key_Down);
        f.Key(Qt::Key_Insert);
        f.Type(QStringLiteral("555"));
        f.Key(Qt::Key_Return);
        f.Key(Qt::Key_Up);
        f.Table().LoadSlice(5);
        f.Table().First();
        f.Key(Qt::Key_Delete);
        f.Table().LoadAll();
        QVERIFY2(messages.Requests().empty(), qPrintable(messages.Texts().join('\n')));
        QCOMPARE(f.FileValue("SELECT A FROM Cars WHERE ID = 2"), std::string("77"));
        QCOMPARE(f.FileValue("SELECT COUNT(*) FROM Cars WHERE A = 555"), std::string("1"));
        QCOMPARE(f.FileValue("SELECT COUNT(*) FROM Cars WHERE ID = 1"), std::string("0"));
        // The grid holds each record of the file once.
        QCOMPARE(f.Count(), std::to_string(kRecords));
        QCOMPARE(g.RowCount(), 2 + kRecords);
        QCOMPARE(f.Shown(4, 3), QStringLiteral("555"));
        QCOMPARE(f.Shown(4, 2), QStringLiteral("77"));
        QCOMPARE(f.Shown(4, g.RowCount() - 1), QString::number(kRecords));
    }
}

void DBGridLoadTest::loaderReadsTheRestInIdleTime()
{
    TMessageCapture messages;
    TGridFixture f(Numbered(kRecords), false);
    TDataSetLoader loader;
    loader.SetDataSource(&f.Source());
    QVERIFY(!loader.Running());
    OpenReading(f, kFirstRows);
    ShowFooter(f.Grid());
    QVERIFY(loader.Running());
    QTRY_VERIFY(!f.Table().Loading());
    QVERIFY(!loader.Running());
    QCOMPARE(f.Grid().RowCount(), 2 + kRecords + 1);
    QCOMPARE(Footer(f.Grid()), QStringLiteral("1830.00|30.50|1.00"));
    QVERIFY(!f.Table().LoadIncomplete());
    QVERIFY(messages.Requests().empty());

    // Closing during a load stops it; opening again starts it again.
    f.Table().Close();
    OpenReading(f, kFirstRows);
    QVERIFY(loader.Running());
    f.Table().Close();
    QVERIFY(!loader.Running());
    QVERIFY(messages.Requests().empty());
}

void DBGridLoadTest::readErrorEndsTheLoadWithTheRecordsRead()
{
    TMessageCapture messages;
    TGridFixture f(Numbered(2000), false);
    TDataSetLoader loader;
    loader.SetDataSource(&f.Source());
    OpenReading(f, kFirstRows);
    ShowFooter(f.Grid());
    // Another program cuts the file short: a later slice cannot be read.
    const std::string whole = f.Path() + ".whole";
    std::filesystem::copy_file(f.Path(), whole);
    std::filesystem::resize_file(f.Path(), 3 * 4096);
    QTRY_VERIFY(!f.Table().Loading());
    QVERIFY(!loader.Running());
    QCOMPARE(messages.Requests().size(), std::size_t(1));
    QVERIFY(f.Table().LoadIncomplete());
    // The records read so far stay and the grid goes on working; the
    // footer gives no results over part of the table but says what
    // happened.
    const int read = f.Table().LoadedRecordCount();
    QVERIFY(read >= int(kFirstRows) && read < 2000);
    QCOMPARE(f.Grid().RowCount(), 2 + read + 1);
    QCOMPARE(Footer(f.Grid()), QStringLiteral("||"));
    QCOMPARE(f.Grid().FooterNotice(),
             QStringLiteral("Only the first %1 records could be read. Refresh reads the table again.")
                 .arg(QLocale().toString(read)));
    f.Key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(f.Table().RecordIndex(), read - 1);
    QCOMPARE(messages.Requests().size(), std::size_t(1));
    // Once the file is whole again, Refresh reads every record and the
    // footer computes.
    std::filesystem::copy_file(whole, f.Path(), std::filesystem::copy_options::overwrite_existing);
    f.Press(nbRefresh);
    QCOMPARE(messages.Requests().size(), std::size_t(1));
    QVERIFY(!f.Table().LoadIncomplete());
    QCOMPARE(f.Grid().FooterNotice(), QString());
    QCOMPARE(f.Grid().RowCount(), 2 + 2000 + 1);
    QCOMPARE(f.Grid().Cells(4, f.Grid().RowCount() - 1), QStringLiteral("2001000.00"));
}

void DBGridLoadTest::refreshFailingDuringTheLoadMarksItIncomplete()
{
    TMessageCapture messages;
    TGridFixture f(Numbered(2000), false);
    OpenReading(f, kFirstRows);
    ShowFooter(f.Grid());
    std::filesystem::resize_file(f.Path(), 3 * 4096);
    f.Press(nbRefresh);
    QCOMPARE(messages.Requests().size(), std::size_t(1));
    QVERIFY(!f.Table().Loading());
    QVERIFY(f.Table().LoadIncomplete());
    QCOMPARE(f.Grid().FooterNotice(),
             QStringLiteral("Only the first %1 records could be read. Refresh reads the table again.")
                 .arg(QLocale().toString(int(kFirstRows))));
    QCOMPARE(f.Grid().RowCount(), 2 + int(kFirstRows) + 1);
}

void DBGridLoadTest::insertAfterTheLastRecordReadMatchesAFullRead()
{
    // A table of exactly the records read at the open, and a longer one:
    // inserting after the last record read puts the new record after it.
    for (const int records : {int(kFirstRows), kRecords}) {
        QString outcomes[2];
        for (const std::size_t firstRows : {kFirstRows, std::size_t(0)}) {
            TGridFixture f(Numbered(records), false);
            OpenReading(f, firstRows);
            TDBDataGrid& g = f.Grid();
            g.Navigation().AllowInsertRow = true;
            g.Navigation().InsertPosition = pInsertAfter;
            for (int i = 1; i < int(kFirstRows); ++i)
                f.Key(Qt::Key_Down);
            f.Key(Qt::Key_Insert);
            outcomes[firstRows == 0 ? 1 : 0] = Outcome(f);
        }
        QCOMPARE(outcomes[0], outcomes[1]);
        QVERIFY(outcomes[1].startsWith(QStringLiteral("record %1 ").arg(kFirstRows)));
    }
}

QTEST_MAIN(DBGridLoadTest)
#include "DBGridLoadTest.moc"
