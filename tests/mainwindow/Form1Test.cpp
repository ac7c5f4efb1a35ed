// The window as the user first sees it: its components, places, captions,
// tab order, the opened table, and the failed open.

#include "Application.h"
#include "JetCheck.h"
#include "JetFixtures.h"
#include "JetStorage.h"
#include "MessageBox.h"
#include "SqliteFixture.h"
#include "FormInFolder.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <sqlite3.h>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Each test slot builds its own window with CreateIn in a fresh QTemporaryDir and installs a
// TMessageCapture first, so any message boxes raised while the window is created are recorded
// instead of blocking. The slots share nothing but the application set up once.
class Form1Test : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before every test slot, so Application()->Initialize() is not repeated per test.
    void initTestCase() { Application()->Initialize(); }

    void componentsStandWhereTheDesignPutsThem_data();
    void componentsStandWhereTheDesignPutsThem();
    void windowSettings();
    void tabGoesThroughTheBoxesAndButtonsToTheGrid();
    void opensTheCarsTableOfTheCurrentFolder();
    void accessFileIsEditedThroughACheckedCopy();
    void closingWithAnOpenEditorPostsIt_data();
    void closingWithAnOpenEditorPostsIt();
    void copyAndPasteButtons();
    void failedOpenShowsOneMessageAndTheStoredGrid_data();
    void failedOpenShowsOneMessageAndTheStoredGrid();
};

// Bounds are design-time geometry in pixels. Caption and checked only matter for check boxes and
// buttons, and only CheckBox3 starts checked.
void Form1Test::componentsStandWhereTheDesignPutsThem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("bounds");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("checked");
    QTest::newRow("grid") << "DBDataGrid1" << QRect(8, 39, 737, 309) << "" << false;
    QTest::newRow("navigator") << "DBNavigator1" << QRect(8, 8, 240, 25) << "" << false;
    QTest::newRow("box1") << "CheckBox1" << QRect(777, 80, 105, 17) << "AdvanceOnEnter" << false;
    QTest::newRow("box2") << "CheckBox2" << QRect(777, 112, 92, 17) << "AdvanceInsert" << false;
    QTest::newRow("box3") << "CheckBox3" << QRect(777, 48, 99, 17) << "Allow Editing" << true;
    QTest::newRow("box4") << "CheckBox4" << QRect(777, 144, 95, 17) << "AllowInsertRow" << false;
    QTest::newRow("box5") << "CheckBox5" << QRect(777, 176, 97, 17) << "AllowDeleteRow" << false;
    QTest::newRow("copy") << "Button1" << QRect(272, 8, 49, 25) << "Copy" << false;
    QTest::newRow("paste") << "Button2" << QRect(320, 8, 49, 25) << "Paste" << false;
}

// No cars.mdb is created here, so the open fails and its message is captured; layout is checked
// without a table.
void Form1Test::componentsStandWhereTheDesignPutsThem()
{
    QFETCH(QString, name);
    QFETCH(QRect, bounds);
    QFETCH(QString, caption);
    QFETCH(bool, checked);
    TMessageCapture messages;
    QTemporaryDir empty;
    auto form = CreateIn(empty.path());
    // The lookup is by object name: a renamed component makes the QVERIFY fail instead of
    // dereferencing null.
    auto* control = form->findChild<QWidget*>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), bounds);
    // The grid and navigator match neither cast, so they are compared on geometry alone.
    if (auto* box = qobject_cast<QCheckBox*>(control)) {
        QCOMPARE(box->text(), caption);
        QCOMPARE(box->isChecked(), checked);
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        QCOMPARE(button->text(), caption);
    }
    // Resizing the window moves and sizes nothing.
    form->resize(1200, 600);
    QCOMPARE(control->geometry(), bounds);
}

void Form1Test::windowSettings()
{
    TMessageCapture messages;
    QTemporaryDir empty;
    auto form = CreateIn(empty.path());
    QCOMPARE(form->windowTitle(), QStringLiteral("ADO Editing demo"));
    QCOMPARE(form->size(), QSize(921, 356));
    QCOMPARE(form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form->ADOTable1->CursorType(), ctStatic);
    QCOMPARE(form->DataSource1->DataSet(), form->ADOTable1);
    QCOMPARE(form->DBDataGrid1->DataSource(), form->DataSource1);
    QCOMPARE(form->DBNavigator1->DataSource(), form->DataSource1);
    // With NoFocus the navigator never takes the focus, which is why it is absent from the tab
    // chain tested below.
    QCOMPARE(form->DBNavigator1->focusPolicy(), Qt::NoFocus);
    // The whole option mask is compared: bits 0 to 5 and 9 to 11 set, every other bit clear.
    // Adding or dropping any option fails here.
    QCOMPARE(form->DBDataGrid1->Options().Bits(), (1u << 0 | 1u << 1 | 1u << 2 | 1u << 3 | 1u << 4 | 1u << 5 | 1u << 9 | 1u << 10 | 1u << 11));
    QCOMPARE(form->DBDataGrid1->Font().name, QStringLiteral("Tahoma"));
    QVERIFY(form->DBDataGrid1->FixedFont().bold);
    // FormCreate pointed the table at the current folder's file.
    QCOMPARE(form->ADOTable1->TableName(), QStringLiteral("Cars"));
    // Only the Data Source part is checked, with contains, not the whole connection string.
    QVERIFY(form->ADOTable1->ConnectionString().contains(QStringLiteral("Data Source=.\\cars.mdb")));
}

void Form1Test::tabGoesThroughTheBoxesAndButtonsToTheGrid()
{
    TMessageCapture messages;
    QTemporaryDir empty;
    auto form = CreateIn(empty.path());
    form->show();
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->CheckBox1->setFocus();
    // QTRY_COMPARE retries until the focus change has been delivered, since it arrives through
    // events after activation.
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(form->CheckBox1));
    // The tab chain starting from CheckBox1 runs through the other four boxes, the two buttons,
    // then the grid.
    const QList<QWidget*> expected = {form->CheckBox2, form->CheckBox3, form->CheckBox4, form->CheckBox5,
                                      form->Button1, form->Button2, form->DBDataGrid1};
    for (QWidget* next : expected) {
        // Tab goes to whichever widget holds the focus now, so each step builds on the one before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
}

void Form1Test::opensTheCarsTableOfTheCurrentFolder()
{
    TMessageCapture messages;
    QTemporaryDir dir;
    // MakeCars writes a Cars table with three records, as the RecordCount check below confirms.
    fixture::MakeCars(dir.filePath(QStringLiteral("cars.mdb")).toStdString());
    auto form = CreateIn(dir.path());
    // On failure the first captured message text is printed; the ternary avoids indexing an empty
    // list.
    QVERIFY2(messages.Requests().empty(), qPrintable(messages.Requests().empty() ? QString() : messages.Requests()[0].text));
    QVERIFY(form->ADOTable1->Active());
    QCOMPARE(form->ADOTable1->RecordCount(), 3);
    TDBDataGrid* grid = form->DBDataGrid1;
    // Four columns: the indicator column plus Country, Price and Type, read from row 0.
    QCOMPARE(grid->ColCount(), 4);
    // Two header rows, three records and the footer row FormCreate shows.
    QCOMPARE(grid->RowCount(), 6);
    QCOMPARE(grid->CellContent(1, 0).text, QStringLiteral("Country"));
    QCOMPARE(grid->CellContent(2, 0).text, QStringLiteral("Price"));
    QCOMPARE(grid->CellContent(3, 0).text, QStringLiteral("Type"));
    // Next enabled and Prior disabled shows the cursor starts on the first record.
    QVERIFY(form->DBNavigator1->IsButtonEnabled(nbNext));
    QVERIFY(!form->DBNavigator1->IsButtonEnabled(nbPrior));
}

// A genuine Access file: its columns open an editor and the edits reach the
// file, which the checker still finds sound; a decimal keeps every digit.
void Form1Test::accessFileIsEditedThroughACheckedCopy()
{
    TMessageCapture messages;
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("cars.mdb")).toStdString();
    // The fixture's table "test" is renamed to "Cars" in the copy, so the table FormCreate opens
    // exists in it.
    QVERIFY(jetfixture::CopyRenamingTable("fixedNumericTestV2003.mdb", path, "test", "Cars"));
    auto form = CreateIn(dir.path());
    QVERIFY(messages.Requests().empty());
    QVERIFY(form->ADOTable1->Active());
    QVERIFY(form->ADOTable1->CanModify());
    // No Country, Price or Type: one automatic column per field.
    QCOMPARE(form->DBDataGrid1->ColCount(), 1 + form->ADOTable1->FieldCount());
    form->show();
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->DBDataGrid1->setFocus();

    // col2, a decimal of 18 digits: edited and posted exactly.
    form->DBDataGrid1->FocusCell(2, 2);
    QTest::keyClick(form->DBDataGrid1, Qt::Key_9);
    QTRY_VERIFY(form->DBDataGrid1->EditorMode());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("87654321098765432"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Waits until the Return has posted the record and the table is back in browse state before
    // the next edit starts.
    QTRY_COMPARE(form->ADOTable1->State(), dsBrowse);

    // col1, a memo kept in the row: edited and posted.
    form->DBDataGrid1->FocusCell(1, 2);
    // The N opens the editor and, followed by "ew note", gives "new note".
    QTest::keyClick(form->DBDataGrid1, Qt::Key_N);
    QTRY_VERIFY(form->DBDataGrid1->EditorMode());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ew note"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_COMPARE(form->ADOTable1->State(), dsBrowse);
    QVERIFY2(messages.Requests().empty(), qPrintable(messages.Requests().empty() ? QString() : messages.Requests()[0].text));
    // Destroying the window first lets OpenJetStorage read the file on its own after both posts.
    form.reset();

    auto engine = OpenJetStorage(path);
    engine->OpenTable("Cars");
    TRowStore rows;
    engine->ReadAll(rows);
    // Grid column 1 is read back as field 0 and column 2 as field 1 of the first stored row.
    QCOMPARE(QString::fromStdString(std::string(rows.Get(0, 0).AsBytes())), QStringLiteral("new note"));
    QCOMPARE(QString::fromStdString(std::string(rows.Get(0, 1).AsBytes())), QStringLiteral("987654321098765432"));
    // CheckJetFile returns an empty result when it finds no problem in the edited file.
    QVERIFY(CheckJetFile(path).empty());
}

void Form1Test::closingWithAnOpenEditorPostsIt_data()
{
    // Whether a second connection holds a write lock on the file while the window closes.
    QTest::addColumn<bool>("locked");
    QTest::newRow("the post succeeds") << false;
    QTest::newRow("the file is locked") << true;
}

// Closing the window ends the edit as a loss of focus does: the value is
// posted, and when that fails the error is shown before the window goes.
void Form1Test::closingWithAnOpenEditorPostsIt()
{
    QFETCH(bool, locked);
    TMessageCapture messages;
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("cars.mdb")).toStdString();
    fixture::MakeCars(path);
    auto form = CreateIn(dir.path());
    form->show();
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    form->DBDataGrid1->setFocus();
    // Rows 0 and 1 are headers, so row 3 is the second record, ID 2.
    form->DBDataGrid1->FocusCell(2, 3);  // Price of the second record
    QTest::keyClick(form->DBDataGrid1, Qt::Key_7);  // opens the editor with the 7
    QTRY_VERIFY(form->DBDataGrid1->EditorMode());
    // Together with the 7 that opened the editor the text is "777", the value expected in the
    // unlocked case.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("77"));

    sqlite3* other = nullptr;
    if (locked) {
        // BEGIN IMMEDIATE takes SQLite's write lock on the file, so the window's post during close
        // fails.
        QCOMPARE(sqlite3_open(path.c_str(), &other), SQLITE_OK);
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    // The close runs while the lock is still held; it is released only afterwards.
    form->close();
    if (other) {
        // Rolling back and closing releases the lock so QueryValue below can read the file.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    QVERIFY(!form->isVisible());
    if (locked) {
        QCOMPARE(int(messages.Requests().size()), 1);
        QVERIFY2(messages.Requests()[0].text.contains(QLatin1String("lock")), qPrintable(messages.Requests()[0].text));
        // The failed post left the fixture's value 12000.5 in place.
        QCOMPARE(fixture::QueryValue(path, "SELECT Price FROM Cars WHERE ID=2"), std::string("12000.5"));
    } else {
        QVERIFY(messages.Requests().empty());
        QCOMPARE(QString::fromStdString(fixture::QueryValue(path, "SELECT Price FROM Cars WHERE ID=2")), QStringLiteral("777"));
    }
}

// An empty fileContent writes no file. A "sqlite:" prefix builds a database from the SQL after it.
// Any other text is written raw.
void Form1Test::failedOpenShowsOneMessageAndTheStoredGrid_data()
{
    QTest::addColumn<QString>("fileContent");  // empty: no file at all
    QTest::addColumn<QString>("mustContain");
    QTest::newRow("missing file") << "" << "cars.mdb";
    QTest::newRow("not a database") << "Brand;Price\n" << "not a database";
    QTest::newRow("no Cars table") << "sqlite:CREATE TABLE Trucks (ID INTEGER)" << "Cars";
}

void Form1Test::failedOpenShowsOneMessageAndTheStoredGrid()
{
    QFETCH(QString, fileContent);
    QFETCH(QString, mustContain);
    TMessageCapture messages;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cars.mdb"));
    if (fileContent.startsWith(QLatin1String("sqlite:"))) {
        // mid(7) skips the seven characters of "sqlite:".
        fixture::MakeDatabase(path.toStdString(), {fileContent.mid(7).toStdString()});
    } else if (!fileContent.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(fileContent.toUtf8());
    }
    auto form = CreateIn(dir.path());
    QCOMPARE(int(messages.Requests().size()), 1);
    QVERIFY2(messages.Requests()[0].text.contains(mustContain), qPrintable(messages.Requests()[0].text));
    QVERIFY(!form->ADOTable1->Active());
    TDBDataGrid* grid = form->DBDataGrid1;
    // With the open failed, the grid still shows the stored columns: indicator, Country, Price and
    // Type. Their captions are read from row 1 here.
    QCOMPARE(grid->ColCount(), 4);
    QCOMPARE(grid->RowCount(), 3);
    // The footer stays hidden when the table did not open.
    QVERIFY(!grid->FloatingFooter().Visible());
    QCOMPARE(grid->CellContent(1, 0).text, QString());
    QCOMPARE(grid->CellContent(1, 1).text, QStringLiteral("Country"));
    QCOMPARE(grid->CellContent(2, 1).text, QStringLiteral("Price"));
    QCOMPARE(grid->CellContent(3, 1).text, QStringLiteral("Type"));
    // The loop walks every navigator button from nbFirst to nbRefresh as contiguous enum values. A
    // failure names the button's number.
    for (int b = nbFirst; b <= nbRefresh; ++b)
        QVERIFY2(!form->DBNavigator1->IsButtonEnabled(TNavigateBtn(b)), qPrintable(QString::number(b)));
}

// QTEST_MAIN provides main(). copyAndPasteButtons, defined after the moc include, is still a slot
// because the class declares it.
QTEST_MAIN(Form1Test)
#include "Form1Test.moc"

void Form1Test::copyAndPasteButtons()
{
    TMessageCapture messages;
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("cars.mdb")).toStdString();
    fixture::MakeCars(path);
    auto form = CreateIn(dir.path());
    form->show();
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    TDBDataGrid* grid = form->DBDataGrid1;
    grid->setFocus();
    // An open edit ends when the button takes the focus, so Copy sees it.
    grid->FocusCell(2, 2);
    QTest::keyClick(grid, Qt::Key_5);
    QTRY_VERIFY(grid->EditorMode());
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QVERIFY(!grid->EditorMode());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("5.00"));
    grid->FocusCell(2, 3);
    // The true extends the selection from row 3 to row 4. The two-line clipboard shows the second
    // record's 12000.50 and the third record's empty Price, each line ended by CRLF.
    grid->FocusCell(2, 4, true);
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("12000.50\r\n\r\n"));

    // Pasting at the first record writes the two lines down from there. The first record becomes
    // 12000.5, the second gets the empty line as NULL, and the third stays NULL, giving
    // "12000.5|-|-".
    grid->FocusCell(2, 2);
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    QCOMPARE(fixture::QueryValue(path, "SELECT group_concat(IFNULL(Price, '-'), '|') FROM (SELECT Price FROM Cars ORDER BY ID)"),
             std::string("12000.5|-|-"));
    // After the paste the cursor rests on the last record written, index 1.
    QCOMPARE(form->ADOTable1->RecordIndex(), 1);
    QVERIFY(messages.Requests().empty());
}
