// The record navigator bar on real tables: enable rules, the actions of the
// buttons, the delete confirmation, focus, hints and the default error
// handler. Every change is read back from the file through a connection of
// its own.

#include "ADOTable.h"
#include "Application.h"
#include "DBNavigator.h"
#include "JetFixtures.h"
#include "MessageBox.h"
#include "SqliteFixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The index of each name is its TNavigateBtn value, because ButtonNamed and Enabled cast the loop
// index straight to TNavigateBtn; the same spellings appear in the test data's click and enabled
// strings.
const char* const kButtonNames[kNavigatorButtonCount] = {
    "First", "Prior", "Next", "Last", "Insert", "Delete", "Edit", "Post", "Cancel", "Refresh"};

// Linear search over the ten names; an unknown name reaches qFatal, which aborts the whole run
// rather than failing one test.
TNavigateBtn ButtonNamed(const QString& name)
{
    for (int i = 0; i < kNavigatorButtonCount; ++i)
        if (name == QLatin1String(kButtonNames[i]))
            return TNavigateBtn(i);
    qFatal("no button %s", qPrintable(name));
}

// A Cars table with `rows` records (ID 1..rows), Price always positive.
std::vector<std::string> CarsTable(int rows, const std::string& extra = {})
{
    // With rows = 3 this yields (1, 'Country 1', 1000), (2, 'Country 2', 2000) and (3, 'Country
    // 3', 3000), since each price is 1000 times the ID.
    std::vector<std::string> sql = {"CREATE TABLE Cars (ID INTEGER PRIMARY KEY, Country VARCHAR(30), Price CURRENCY)"};
    for (int i = 1; i <= rows; ++i)
        sql.push_back("INSERT INTO Cars VALUES (" + std::to_string(i) + ", 'Country " + std::to_string(i) + "', "
                      + std::to_string(1000 * i) + ")");
    // The extra statement runs after the inserts, so a trigger added here does not fire for the
    // starting rows.
    if (!extra.empty())
        sql.push_back(extra);
    return sql;
}

// A table open on a file, bound through a data source to a navigator that
// stands on a shown form.
struct TNavFixture {
    // The file is built from the statements first, and only then opened through the table.
    explicit TNavFixture(const std::vector<std::string>& statements)
    {
        path = dir.filePath("cars.mdb").toStdString();
        fixture::MakeDatabase(path, statements);
        Open(QString::fromStdString(path), "Cars");
    }
    // Opens a file that exists already (read-only fixtures).
    TNavFixture(const QString& file, const QString& tableName) { Open(file, tableName); }

    // The navigator is bound to the source before the table opens, so it sees the opening as it
    // happens. The form is shown so that mouse clicks and grabs reach real buttons.
    void Open(const QString& file, const QString& tableName)
    {
        // Only the Data Source part of the connection string changes between fixtures.
        table.SetConnectionString("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=" + file + ";Persist Security Info=False");
        table.SetTableName(tableName);
        source.SetDataSet(&table);
        navigator = new TDBNavigator(&form);
        // 240 pixels across ten buttons makes each button 24 wide, which tenButtonsAcrossTheBar
        // checks.
        navigator->SetBounds(8, 8, 240, 25);
        navigator->SetDataSource(&source);
        table.Open();
        form.resize(400, 100);
        form.show();
    }

    // Names of enabled buttons in enum order, joined by single spaces, or "" when none are
    // enabled; the test data compares against exactly this form.
    QString Enabled() const
    {
        QStringList names;
        for (int i = 0; i < kNavigatorButtonCount; ++i)
            if (navigator->IsButtonEnabled(TNavigateBtn(i)))
                names << kButtonNames[i];
        return names.join(' ');
    }

    // A real mouse click on the button widget, so the button's own signal path is exercised rather
    // than an action called directly.
    void Click(const QString& name) { QTest::mouseClick(navigator->Button(ButtonNamed(name)), Qt::LeftButton); }

    // The count comes from a separate query on the file, so it counts only posted rows, never the
    // table's unsaved ones.
    int StoredRows() const { return std::stoi(fixture::QueryValue(path, "SELECT COUNT(*) FROM Cars")); }

    // Declared in this order so that the form (and the navigator) go first,
    // then the source, then the table, then the folder.
    QTemporaryDir dir;
    std::string path;
    TADOTable table;
    TDataSource source;
    TForm form;
    // Created with the form as parent, so it is destroyed with the form; the fixture never deletes
    // it itself.
    TDBNavigator* navigator = nullptr;
};


// The darkest grey level in `image`.
int DarkestLevel(const QImage& image)
{
    // Starts at white (255) and keeps the lowest qGray value; an empty image returns 255.
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            darkest = std::min(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

} // namespace

// qExec runs each private slot as a test; each slot ending in _data supplies the rows for the slot
// of the same name.
class TstDBNavigator : public QObject
{
    Q_OBJECT

private slots:
    // Prior and Next held down repeat, one record a step, and stop when let
    // go or at the end of the table; the others act once per click.
    void priorAndNextRepeatWhileHeldDown()
    {
        // Eight records, so record indices run from 0 to 7.
        TNavFixture f(CarsTable(8));
        for (TNavigateBtn kind : {nbFirst, nbLast, nbInsert, nbRefresh})
            QVERIFY(!f.navigator->Button(kind)->autoRepeat());
        // A second data link on the same source records the distance of every scroll, which shows
        // that each repeat moved exactly one record.
        struct TMoves : TDataLink {
            std::vector<int> distances;
            void DataSetScrolled(int distance) override { distances.push_back(distance); }
        } moves;
        moves.SetDataSource(&f.source);

        QAbstractButton* next = f.navigator->Button(nbNext);
        QVERIFY(next->autoRepeat());
        // The first repeat waits longer than the ones that follow.
        QVERIFY(next->autoRepeatDelay() > next->autoRepeatInterval());
        QTest::mousePress(next, Qt::LeftButton);
        QCOMPARE(f.table.RecordIndex(), 0);   // the first step comes on release or after the delay
        QTRY_VERIFY(f.table.RecordIndex() >= 3);
        QTest::mouseRelease(next, Qt::LeftButton);
        const int stoppedAt = f.table.RecordIndex();
        // Three repeat intervals after release with no further move show the repeat stopped when
        // the button was let go.
        QTest::qWait(3 * next->autoRepeatInterval());
        QCOMPARE(f.table.RecordIndex(), stoppedAt);

        // Held down to the end: the moves stop at the last record.
        QTest::mousePress(next, Qt::LeftButton);
        QTRY_COMPARE(f.table.RecordIndex(), 7);
        // The bar lets go of the button at the last record even though the mouse is still pressed.
        QTRY_VERIFY(!next->isDown());
        QTest::mouseRelease(next, Qt::LeftButton);

        QAbstractButton* prior = f.navigator->Button(nbPrior);
        QVERIFY(prior->autoRepeat());
        QTest::mousePress(prior, Qt::LeftButton);
        QTRY_COMPARE(f.table.RecordIndex(), 0);
        QTest::mouseRelease(prior, Qt::LeftButton);
        QVERIFY(std::all_of(moves.distances.begin(), moves.distances.end(), [](int d) { return d == 1 || d == -1; }));
        QCOMPARE(int(moves.distances.size()), 14);   // 7 records forward, 7 back
        // The local link is detached from the source before it goes out of scope.
        moves.SetDataSource(nullptr);
    }

    void tenButtonsAcrossTheBar()
    {
        TNavFixture f(CarsTable(3));
        for (int i = 0; i < kNavigatorButtonCount; ++i)
            QCOMPARE(f.navigator->Button(TNavigateBtn(i))->geometry(), QRect(24 * i, 0, 24, 25));
        // The apply and cancel updates buttons are not created, so Button returns null for them.
        QVERIFY(!f.navigator->Button(nbApplyUpdates));
        QVERIFY(!f.navigator->Button(nbCancelUpdates));
        QVERIFY(!f.navigator->IsButtonEnabled(nbApplyUpdates));
        QVERIFY(f.navigator->ConfirmDelete());
        QVERIFY(!f.navigator->Flat());
    }

    // `setup` runs on the dataset directly (or on the binding), so the rows
    // also show that the bar follows changes made by others.
    void enableRules_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("enabled");
        QTest::newRow("empty table") << 0 << "" << "Insert Edit Refresh";
        QTest::newRow("first record") << 3 << "" << "Next Last Insert Delete Edit Refresh";
        QTest::newRow("middle record") << 3 << "Next" << "First Prior Next Last Insert Delete Edit Refresh";
        QTest::newRow("last record") << 3 << "Last" << "First Prior Insert Delete Edit Refresh";
        QTest::newRow("only record") << 1 << "" << "Insert Delete Edit Refresh";
        QTest::newRow("edit state") << 3 << "Edit" << "Next Last Insert Delete Post Cancel Refresh";
        QTest::newRow("edit state at last") << 3 << "Last Edit" << "First Prior Insert Delete Post Cancel Refresh";
        QTest::newRow("insert state") << 3 << "Insert" << "Next Last Insert Delete Post Cancel Refresh";
        QTest::newRow("edit cancelled") << 3 << "Edit Cancel" << "Next Last Insert Delete Edit Refresh";
        QTest::newRow("table closed") << 3 << "close" << "";
        QTest::newRow("closed and reopened") << 3 << "Last close open" << "Next Last Insert Delete Edit Refresh";
        QTest::newRow("source disabled") << 3 << "disable" << "";
        QTest::newRow("no data source") << 3 << "unbind" << "";
        QTest::newRow("dataset unbound") << 3 << "nodataset" << "";
    }

    void enableRules()
    {
        QFETCH(int, rows);
        QFETCH(QString, setup);
        QFETCH(QString, enabled);
        TNavFixture f(CarsTable(rows));
        // Steps run left to right, so "Last close open" closes at the last record and checks that
        // reopening starts back at the first.
        for (const QString& step : setup.split(' ', Qt::SkipEmptyParts)) {
            if (step == "Next") f.table.Next();
            else if (step == "Last") f.table.Last();
            else if (step == "Edit") f.table.Edit();
            else if (step == "Insert") f.table.Insert();
            else if (step == "Cancel") f.table.Cancel();
            else if (step == "close") f.table.Close();
            else if (step == "open") f.table.Open();
            else if (step == "disable") f.source.SetEnabled(false);
            else if (step == "unbind") f.navigator->SetDataSource(nullptr);
            else if (step == "nodataset") f.source.SetDataSet(nullptr);
            else QFAIL(qPrintable("unknown step " + step));
        }
        // With an empty expected string, every button must be disabled.
        QCOMPARE(f.Enabled(), enabled);
    }

    // At the last record read, Next and Last stay enabled while records
    // remain to be read; the end of the load disables them there.
    void nextAndLastWhileLoading()
    {
        TNavFixture f(CarsTable(4));
        f.table.Close();
        // Reading only two rows on open leaves the load unfinished, with two more rows still to
        // come.
        f.table.SetFirstReadRows(2);
        f.table.Open();
        QVERIFY(f.table.Loading());
        f.table.Next();
        QCOMPARE(f.table.RecordIndex(), 1);
        // Index 1 is the last record read so far, yet Next and Last stay enabled because the load
        // is still running.
        QCOMPARE(f.Enabled(), QString("First Prior Next Last Insert Delete Edit Refresh"));
        f.Click("Next");   // reads the rest first
        QVERIFY(!f.table.Loading());
        QCOMPARE(f.table.RecordIndex(), 2);
        f.table.Close();
        // Rows are deleted while the table is closed, so on reopening only two rows exist but the
        // first read cannot tell that yet.
        fixture::Execute(f.path, "DELETE FROM Cars WHERE ID > 2");
        f.table.Open();
        QVERIFY(f.table.Loading());   // the first two came; whether more come is not known yet
        f.table.Next();
        QCOMPARE(f.Enabled(), QString("First Prior Next Last Insert Delete Edit Refresh"));
        // Once the load ends with no more rows, Next and Last are disabled at the last record.
        QVERIFY(f.table.LoadSlice(10));
        QCOMPARE(f.Enabled(), QString("First Prior Insert Delete Edit Refresh"));
    }

    // A table that cannot be modified allows moving only.
    void enableRulesReadOnlyTable()
    {
        const jetfixture::TScratch scratch;
        TNavFixture f(QString::fromStdString(jetfixture::ReadOnlyCopy("testV1997.mdb", scratch)), "Table1");
        QVERIFY(!f.table.CanModify());
        // On the first record of a read-only table, only the forward moves remain; Last then flips
        // it to only the backward ones.
        QCOMPARE(f.Enabled(), QString("Next Last"));
        f.Click("Last");
        QCOMPARE(f.Enabled(), QString("First Prior"));
    }

    void buttonActions_data()
    {
        QTest::addColumn<QString>("clicks");
        QTest::addColumn<int>("recordIndex");
        QTest::addColumn<int>("state");
        QTest::addColumn<int>("storedRows");
        QTest::newRow("Next") << "Next" << 1 << int(dsBrowse) << 3;
        QTest::newRow("Last") << "Last" << 2 << int(dsBrowse) << 3;
        QTest::newRow("Prior") << "Last Prior" << 1 << int(dsBrowse) << 3;
        QTest::newRow("First") << "Last First" << 0 << int(dsBrowse) << 3;
        QTest::newRow("Edit") << "Next Edit" << 1 << int(dsEdit) << 3;
        QTest::newRow("Cancel an edit") << "Next Edit Cancel" << 1 << int(dsBrowse) << 3;
        QTest::newRow("Insert") << "Next Insert" << 1 << int(dsInsert) << 3;
        // Posting an insert leaves the table browsing with four rows in the file.
        QTest::newRow("Post an insert") << "Insert Post" << 0 << int(dsBrowse) << 4;
    }

    void buttonActions()
    {
        QFETCH(QString, clicks);
        QFETCH(int, recordIndex);
        QFETCH(int, state);
        QFETCH(int, storedRows);
        // Constructed without an answer, the capture records any message box; the test expects
        // none.
        TMessageCapture capture;
        TNavFixture f(CarsTable(3));
        for (const QString& name : clicks.split(' '))
            f.Click(name);
        QCOMPARE(f.table.RecordIndex(), recordIndex);
        QCOMPARE(int(f.table.State()), state);
        QCOMPARE(f.StoredRows(), storedRows);
        QCOMPARE(capture.Texts(), QStringList());
    }

    void refreshReadsTheFileAgain()
    {
        TNavFixture f(CarsTable(3));
        // The insert goes through a separate connection; the open table keeps its three records
        // until Refresh reads the file again.
        fixture::Execute(f.path, "INSERT INTO Cars VALUES (4, 'Japan', 9000)");
        QCOMPARE(f.table.RecordCount(), 3);
        f.Click("Refresh");
        QCOMPARE(f.table.RecordCount(), 4);
    }

    void deleteConfirmation_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("questions");
        QTest::addColumn<QString>("storedIds");
        // Next is clicked before Delete, so ID 2 is the record offered for deletion; "answer" is
        // the button the capture reports for each box.
        QTest::newRow("Cancel keeps the record") << true << int(mrCancel) << 1 << "1,2,3";
        QTest::newRow("OK deletes it") << true << int(mrOk) << 1 << "1,3";
        QTest::newRow("no confirmation asked") << false << int(mrCancel) << 0 << "1,3";
    }

    void deleteConfirmation()
    {
        QFETCH(bool, confirm);
        QFETCH(int, answer);
        QFETCH(int, questions);
        QFETCH(QString, storedIds);
        TMessageCapture capture(answer);
        TNavFixture f(CarsTable(3));
        f.navigator->SetConfirmDelete(confirm);
        f.Click("Next");
        f.Click("Delete");

        QCOMPARE(int(capture.Requests().size()), questions);
        for (const TMessageRequest& r : capture.Requests()) {
            QCOMPARE(r.text, QString("Delete record?"));
            QCOMPARE(r.type, mtConfirmation);
            QVERIFY(r.buttons == TMsgDlgButtons({mbOK, mbCancel}));
        }
        // group_concat over IDs sorted in a subquery gives one comma-separated string, such as
        // "1,3".
        const std::string ids = fixture::QueryValue(f.path, "SELECT group_concat(ID, ',') FROM (SELECT ID FROM Cars ORDER BY ID)");
        QCOMPARE(QString::fromStdString(ids), storedIds);
        // Records are the commas plus one: "1,2,3" has two commas, so 3 records.
        QCOMPARE(f.table.RecordCount(), storedIds.count(',') + 1);
    }

    void insertThenCancelAddsNothing_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("empty table") << 0;
        QTest::newRow("three records") << 3;
    }

    void insertThenCancelAddsNothing()
    {
        QFETCH(int, rows);
        TNavFixture f(CarsTable(rows));
        f.Click("Insert");
        // An insert adds an unsaved record to the table's count; Cancel must take it away again
        // and write nothing to the file.
        QCOMPARE(f.table.RecordCount(), rows + 1);
        f.table.FieldByName("Country")->SetText("Japan");
        f.Click("Cancel");
        QCOMPARE(f.table.State(), dsBrowse);
        QCOMPARE(f.table.RecordCount(), rows);
        QCOMPARE(f.StoredRows(), rows);
        QCOMPARE(fixture::QueryValue(f.path, "SELECT COUNT(*) FROM Cars WHERE Country = 'Japan'"), std::string("0"));
    }

    // Clicks leave the focus where it was, and Tab passes the bar by.
    void neverTakesFocus()
    {
        TNavFixture f(CarsTable(3));
        auto* before = new QLineEdit(&f.form);
        auto* after = new QLineEdit(&f.form);
        before->setGeometry(8, 40, 100, 20);
        after->setGeometry(120, 40, 100, 20);
        before->show();  // added to a form that is already shown
        after->show();
        // The tab order puts the navigator between the two edits, so Tab from the first edit would
        // reach it if it could take focus.
        QWidget::setTabOrder(before, f.navigator);
        QWidget::setTabOrder(f.navigator, after);
        f.form.activateWindow();
        // focusWidget only reports a widget once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&f.form));

        QCOMPARE(f.navigator->focusPolicy(), Qt::NoFocus);
        before->setFocus();
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(before));
        for (const char* name : {"Next", "Last", "Edit", "Cancel", "First", "Refresh"}) {
            f.Click(name);
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(before));
        }
        // Each button has NoFocus as well as the bar, so a click on any of them leaves focus where
        // it was.
        for (int i = 0; i < kNavigatorButtonCount; ++i)
            QCOMPARE(f.navigator->Button(TNavigateBtn(i))->focusPolicy(), Qt::NoFocus);
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(after));
    }

    void hintsDefinedButNotShown()
    {
        TNavFixture f(CarsTable(3));
        const QStringList expected = {"First record", "Prior record", "Next record", "Last record", "Insert record",
                                      "Delete record", "Edit record", "Post edit", "Cancel edit", "Refresh data"};
        QStringList hints;
        for (int i = 0; i < kNavigatorButtonCount; ++i)
            hints << TDBNavigator::Hint(TNavigateBtn(i));
        QCOMPARE(hints, expected);

        // The form must be exposed for a tooltip event to have a chance of showing anything.
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        QVERIFY(f.navigator->toolTip().isEmpty());
        for (int i = 0; i < kNavigatorButtonCount; ++i) {
            QAbstractButton* button = f.navigator->Button(TNavigateBtn(i));
            QVERIFY(button->toolTip().isEmpty());
            const QPoint centre = button->rect().center();
            // A ToolTip help event is sent directly at each button's centre, as hovering would; no
            // tooltip may appear.
            QHelpEvent help(QEvent::ToolTip, centre, button->mapToGlobal(centre));
            QApplication::sendEvent(button, &help);
            QVERIFY(!QToolTip::isVisible());
        }
    }

    // A post that the file refuses: the error text in a message box, the
    // record still being inserted, and the bar still working.
    void failedPostGoesToDefaultHandler()
    {
        TMessageCapture capture;
        // The trigger aborts any insert with a NULL or non-positive price; because it is created
        // after the two starting rows, those rows go in.
        TNavFixture f(CarsTable(2, "CREATE TRIGGER PricePositive BEFORE INSERT ON Cars "
                                   "WHEN NEW.Price IS NULL OR NEW.Price <= 0 "
                                   "BEGIN SELECT RAISE(ABORT, 'Price must be positive'); END"));
        f.Click("Insert");
        // Only Country is set, so Price stays NULL and the trigger refuses the post.
        f.table.FieldByName("Country")->SetText("Japan");
        f.Click("Post");

        QCOMPARE(capture.Requests().size(), std::size_t(1));
        QCOMPARE(capture.Requests()[0].type, mtError);
        QVERIFY2(capture.Texts()[0].contains("Price must be positive"), qPrintable(capture.Texts()[0]));
        QCOMPARE(f.table.State(), dsInsert);
        // The same buttons are enabled as in the "insert state" row of enableRules, so the bar
        // still works normally after the error.
        QCOMPARE(f.Enabled(), QString("Next Last Insert Delete Post Cancel Refresh"));
        QCOMPARE(f.StoredRows(), 2);

        f.Click("Cancel");
        QCOMPARE(f.table.State(), dsBrowse);
        QCOMPARE(f.table.RecordCount(), 2);
        // Cancelling raises no further message, so the count stays at the one error.
        QCOMPARE(capture.Requests().size(), std::size_t(1));
    }

    // Enabled glyphs are black; disabled ones are grey, with nothing darker.
    void glyphsGreyWhenDisabled()
    {
        TNavFixture f(CarsTable(3));
        // Standing on the middle record while browsing, some buttons are enabled and others (Post,
        // Cancel) are not, so both checks below run.
        f.table.Next();
        QVERIFY(QTest::qWaitForWindowExposed(&f.form));
        for (int i = 0; i < kNavigatorButtonCount; ++i) {
            QAbstractButton* button = f.navigator->Button(TNavigateBtn(i));
            // The glyph area, inside the button's bevel.
            const int darkest = DarkestLevel(button->grab(button->rect().adjusted(4, 4, -4, -4)).toImage());
            // Enabled glyphs must have a pixel darker than 40; disabled ones must have their
            // darkest pixel between 100 and 200.
            if (button->isEnabled())
                QVERIFY2(darkest < 40, kButtonNames[i]);
            else
                QVERIFY2(darkest > 100 && darkest < 200, kButtonNames[i]);
        }
    }
};

// Application is initialized before any test and finalized after; the test object sits in an inner
// scope so it is destroyed before Finalize runs.
int main(int argc, char** argv)
{
    Application()->Initialize(argc, argv);
    int result = 0;
    {
        TstDBNavigator test;
        // qExec returns zero when every test passes, and that becomes the process exit code.
        result = QTest::qExec(&test, argc, argv);
    }
    Application()->Finalize();
    return result;
}

#include "tst_dbnavigator.moc"
