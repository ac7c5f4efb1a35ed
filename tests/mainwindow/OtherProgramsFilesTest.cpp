// Files that other programs wrote: each "cars.mdb" below is made by the
// sqlite3 shell, then the window opens it from its folder as at start, and
// the test does what a user does: reads a cell, edits it (typing and Enter,
// or Space on a check box) and expects the file, read back through a
// connection of its own, to hold what was typed. Files that cannot be
// changed open without a message and stay as they were; files that cannot
// be opened give one message.

#include "Application.h"
#include "FilePermissions.h"
#include "MessageBox.h"
#include "SqliteFixture.h"
#include "StorageEngine.h"
#include "Unit1.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include <memory>
#include <optional>

namespace {

// How the case's file is prepared before the window opens: left as the shell wrote it, made
// read-only itself, put in a read-only folder, or replaced by a named pipe made with mkfifo.
enum class TSetUp { None, ReadOnlyFile, ReadOnlyFolder, Fifo };
// How the chosen cell is edited: not at all, by typing `typed` and pressing Enter, or by pressing
// Space to toggle a check box.
enum class TEdit { None, Type, Space };

// One file case. Rows count from the grid's first record at row 2, so row 3 is the second record.
struct TFileCase {
    const char* fileName;       // as the other program named it
    const char* sql;            // run by the sqlite3 shell
    TSetUp setUp;
    const char* message;        // a text the one message box must hold; "" for no box
    // The expected ADOTable1->CanModify(); when false, nothing typed or toggled may reach the file
    // and the cell keeps shownBefore.
    bool canModify;
    int col, row;               // the cell read and edited
    const char* shownBefore;    // "[x]" / "[ ]" for check boxes
    TEdit edit;
    // The first character opens the editor and the rest go into it; when the table cannot be
    // modified, only the first is sent.
    const char* typed;
    const char* query;          // read back through a connection of its own
    const char* stored;
    const char* journalMode;    // the file's journal mode after the run; "" to skip
};

constexpr const char* kCars =
    "CREATE TABLE Cars (ID INTEGER PRIMARY KEY, Country VARCHAR(30), Price CURRENCY, Type VARCHAR(1));"
    "INSERT INTO Cars VALUES (1, 'Germany', 30000, 'Y');";

// Worked rows: "boolean 'Y'" shows ticked and, toggled, stores 'N'; "boolean -1" stores 0; the
// WITHOUT ROWID case edits the second record from 200 to 250, reading back "100|250"; the first
// case edits Price while Brand, 16 characters in a VARCHAR(10), comes back unchanged.
const TFileCase kCases[] = {
    {"cars.mdb",
     "CREATE TABLE Cars (ID INTEGER PRIMARY KEY, Brand VARCHAR(10), Country TEXT, Price CURRENCY, Type CHAR(1));"
     "INSERT INTO Cars VALUES (1, 'Mercedes-Benz AG', 'Germany', 30000, 'Y');",
     TSetUp::None, "", true, 2, 2, "30000.00", TEdit::Type, "31000", "SELECT Brand || '|' || Price FROM Cars",
     "Mercedes-Benz AG|31000", "delete"},
    {"cars.mdb",
     "CREATE TABLE Cars (Country TEXT, Price REAL, Sold BOOLEAN); INSERT INTO Cars VALUES ('Italy', 1, 'true');",
     TSetUp::None, "", true, 3, 2, "[x]", TEdit::Space, "", "SELECT quote(Sold) FROM Cars", "'false'", ""},
    {"cars.mdb",
     "CREATE TABLE Cars (Country TEXT, Price REAL, Sold BOOLEAN); INSERT INTO Cars VALUES ('Italy', 1, 'Y');",
     TSetUp::None, "", true, 3, 2, "[x]", TEdit::Space, "", "SELECT quote(Sold) FROM Cars", "'N'", ""},
    {"cars.mdb",
     "CREATE TABLE Cars (Country TEXT, Price REAL, Sold BOOLEAN); INSERT INTO Cars VALUES ('Italy', 1, 'off');",
     TSetUp::None, "", true, 3, 2, "[ ]", TEdit::Space, "", "SELECT quote(Sold) FROM Cars", "'on'", ""},
    {"cars.mdb",
     "CREATE TABLE Cars (Country TEXT, Price REAL, Sold BOOLEAN); INSERT INTO Cars VALUES ('Italy', 1, -1);",
     TSetUp::None, "", true, 3, 2, "[x]", TEdit::Space, "", "SELECT quote(Sold) FROM Cars", "0", ""},
    {"cars.mdb",
     "CREATE TABLE Cars (Country TEXT, Price REAL, Miles INTEGER); INSERT INTO Cars VALUES ('USA', 1, 6000000000);",
     TSetUp::None, "", true, 3, 2, "6000000000", TEdit::Type, "7000000001", "SELECT Miles FROM Cars",
     "7000000001", ""},
    {"cars.mdb",
     "CREATE TABLE Cars (Country TEXT, Price REAL, Seats SMALLINT); INSERT INTO Cars VALUES ('USA', 1, 40000);",
     TSetUp::None, "", true, 3, 2, "40000", TEdit::Type, "40001", "SELECT Seats FROM Cars", "40001", ""},
    {"cars.mdb",
     "CREATE TABLE Cars (Code TEXT PRIMARY KEY, Country TEXT, Price CURRENCY, Type TEXT) WITHOUT ROWID;"
     "INSERT INTO Cars VALUES ('A1', 'Germany', 100, 'N'), ('B2', 'France', 200, 'N');",
     TSetUp::None, "", true, 2, 3, "200.00", TEdit::Type, "250", "SELECT group_concat(Price, '|') FROM Cars",
     "100|250", ""},
    {"cars.mdb",
     "CREATE TABLE Cars (rowid TEXT, _rowid_ TEXT, oid TEXT PRIMARY KEY, Country TEXT, Price CURRENCY, Type TEXT);"
     "INSERT INTO Cars VALUES ('r', 'r', 'o1', 'Japan', 100, 'N');",
     TSetUp::None, "", true, 3, 2, "[ ]", TEdit::Space, "", "SELECT Type FROM Cars", "Y", ""},
    {"cars.mdb",
     "CREATE TABLE Cars (rowid TEXT, _rowid_ TEXT, oid TEXT, Country TEXT, Price CURRENCY, Type TEXT);"
     "INSERT INTO Cars VALUES ('r', 'r', 'o', 'Japan', 100, 'N');",
     TSetUp::None, "", false, 2, 2, "100.00", TEdit::Type, "5", "SELECT Price FROM Cars", "100", ""},
    {"cars.mdb",
     "CREATE TABLE Base (Country TEXT, Price CURRENCY, Type TEXT); INSERT INTO Base VALUES ('Japan', 100, 'N');"
     "CREATE VIEW Cars AS SELECT Country, Price, Type FROM Base;",
     TSetUp::None, "", false, 2, 2, "100.00", TEdit::Type, "5", "SELECT Price FROM Base", "100", ""},
    {"cars.mdb", kCars, TSetUp::None, "", true, 2, 2, "30000.00", TEdit::Type, "123", "SELECT Price FROM Cars",
     "123", "delete"},
    {"cars.mdb", "PRAGMA journal_mode=WAL;", TSetUp::None, "", true, 2, 2, "30000.00", TEdit::Type, "123",
     "SELECT Price FROM Cars", "123", "wal"},
    {"cars.mdb", kCars, TSetUp::ReadOnlyFile, "", false, 2, 2, "30000.00", TEdit::Type, "5",
     "SELECT Price FROM Cars", "30000", "delete"},
    {"cars.mdb", kCars, TSetUp::ReadOnlyFolder, "", false, 2, 2, "30000.00", TEdit::Type, "5",
     "SELECT Price FROM Cars", "30000", "delete"},
    {"cars.mdb", "PRAGMA journal_mode=WAL;", TSetUp::ReadOnlyFolder, "uses a write-ahead log", false, 2, 2, "",
     TEdit::None, "", "SELECT Price FROM Cars", "30000", "wal"},
    {"cars.mdb", "", TSetUp::Fifo, "is not a regular file", false, 2, 2, "", TEdit::None, "", "", "", ""},
    {"CARS.MDB", kCars, TSetUp::None, "", true, 2, 2, "30000.00", TEdit::Type, "77", "SELECT Price FROM Cars",
     "77", "delete"},
};

// QTest row names, in kCases order.
const char* const kCaseNames[] = {
    "over-long untouched text", "boolean 'true'", "boolean 'Y'", "boolean 'off'", "boolean -1",
    "big INTEGER", "SMALLINT holding 40000", "WITHOUT ROWID", "rowid names taken, primary key",
    "rowid names taken, no key", "view", "rollback-mode file", "WAL-mode file", "read-only file", "read-only folder",
    "WAL-mode file, read-only folder", "FIFO", "case-differing name",
};
// Adding a case without its name, or a name without its case, fails to compile.
static_assert(std::size(kCaseNames) == std::size(kCases));

// Runs `sql` with the sqlite3 shell on `path`; false when the shell fails.
bool RunShell(const QString& path, const QByteArray& sql)
{
    QProcess shell;
    shell.start(QStringLiteral(SQLITE3_SHELL), {path});
    if (!shell.waitForStarted())
        return false;
    // Closing the write channel gives the shell end of input, so it runs the script and exits
    // instead of waiting for more.
    shell.write(sql);
    shell.closeWriteChannel();
    // A crash or a nonzero exit code counts as failure.
    return shell.waitForFinished() && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
}

// Check boxes become "[x]" or "[ ]" from their checked state and other cells give their text,
// matching the shownBefore column.
QString Shown(TDBDataGrid* grid, int col, int row)
{
    const TCellContent content = grid->CellContent(col, row);
    if (content.kind == TCellKind::CheckBox)
        return content.checked ? QStringLiteral("[x]") : QStringLiteral("[ ]");
    return content.text;
}

} // namespace

// Each slot builds its own file in a QTemporaryDir and a fresh window; initTestCase initializes
// the application once before them.
class OtherProgramsFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Application()->Initialize(); }
    void eachFileOpensShowsAndStoresWhatWasTyped_data();
    void eachFileOpensShowsAndStoresWhatWasTyped();
    void aCopyOfTheFileAloneHoldsEveryPost();
    void postIntoADeletedFileIsRefusedWithItsName();
};

void OtherProgramsFilesTest::eachFileOpensShowsAndStoresWhatWasTyped_data()
{
    // One row per case, carrying its index into kCases.
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < std::size(kCases); ++i)
        QTest::newRow(kCaseNames[i]) << int(i);
}

void OtherProgramsFilesTest::eachFileOpensShowsAndStoresWhatWasTyped()
{
    QFETCH(int, index);
    const TFileCase& c = kCases[index];
    QTemporaryDir dir;
    // A subfolder, so that the chmod in the ReadOnlyFolder cases leaves the temporary dir itself
    // untouched.
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QLatin1Char('/') + QLatin1String(c.fileName);
    if (c.setUp == TSetUp::Fifo) {
        // The pipe takes the file's name; nothing is written to it, and opening it must give one
        // message instead of a table.
        QCOMPARE(::mkfifo(path.toLocal8Bit().constData(), 0644), 0);
    } else {
        QByteArray sql = c.sql;
        if (sql.startsWith("PRAGMA"))
            sql += kCars;
        QVERIFY(RunShell(path, sql));
    }

    // Engaged only for the read-only cases, after the chmod; while it lives, the process loses the
    // capabilities that would let it write past permission bits.
    std::optional<TObeyFilePermissions> obey;
    if (c.setUp == TSetUp::ReadOnlyFile)
        QCOMPARE(::chmod(path.toLocal8Bit().constData(), 0444), 0);
    if (c.setUp == TSetUp::ReadOnlyFolder || c.setUp == TSetUp::ReadOnlyFile) {
        if (c.setUp == TSetUp::ReadOnlyFolder)
            QCOMPARE(::chmod(folder.toLocal8Bit().constData(), 0555), 0);
        obey.emplace();
        // A read-only file is probed by opening itself; a read-only folder by a new name inside
        // it.
        const QString probe = c.setUp == TSetUp::ReadOnlyFile ? path : folder + QStringLiteral("/new");
        // If the capabilities could not be dropped or the probe still opens for writing, no
        // read-only condition exists: capabilities come back, the folder is made writable again
        // for cleanup, and the row is skipped.
        if (!obey->Available() || CanWrite(probe.toStdString())) {
            obey.reset();
            ::chmod(folder.toLocal8Bit().constData(), 0755);
            QSKIP("this process writes files whatever their permission bits say");
        }
    }

    // Made before the window so that any message raised while the file opens is recorded.
    TMessageCapture messages;
    const QString old = QDir::currentPath();
    // The window opens its file from the current directory, so the folder is current only for
    // DoCreate and the old directory comes back before any check can end the test.
    QDir::setCurrent(folder);
    auto form = std::make_unique<TForm1>();
    form->DoCreate();
    QDir::setCurrent(old);

    // A case with a message expects exactly one box holding that text and an inactive table;
    // nothing is edited.
    if (*c.message) {
        QCOMPARE(int(messages.Requests().size()), 1);
        QVERIFY2(messages.Requests()[0].text.contains(QLatin1String(c.message)), qPrintable(messages.Requests()[0].text));
        QVERIFY(!form->ADOTable1->Active());
    } else {
        QVERIFY2(messages.Requests().empty(), qPrintable(messages.Texts().join('\n')));
        QVERIFY(form->ADOTable1->Active());
        QCOMPARE(form->ADOTable1->CanModify(), c.canModify);
        TDBDataGrid* grid = form->DBDataGrid1;
        // Before any edit the cell shows what the other program stored.
        QCOMPARE(Shown(grid, c.col, c.row), QLatin1String(c.shownBefore));

        // The window must be shown and active, and the grid focused on the cell, for key clicks to
        // reach it as a user's would.
        form->show();
        QApplication::setActiveWindow(form.get());
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        grid->setFocus();
        grid->FocusCell(c.col, c.row);
        if (c.edit == TEdit::Space) {
            QTest::keyClick(grid, Qt::Key_Space);
        } else if (c.edit == TEdit::Type) {
            const QString typed = QLatin1String(c.typed);
            // For "31000", '3' opens the grid's editor; once editor mode is on, "1000" goes to the
            // editor, which is now the focus widget, and Return posts.
            QTest::keyClick(grid, typed.front().toLatin1());   // opens the editor with it
            if (c.canModify) {
                QTRY_VERIFY(grid->EditorMode());
                QTest::keyClicks(QApplication::focusWidget(), typed.mid(1));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
        }
        // Either way the editor is closed and the table back in dsBrowse: posted after Return or
        // Space, or never begun when the table refuses.
        QVERIFY(!grid->EditorMode());
        QCOMPARE(form->ADOTable1->State(), dsBrowse);
        if (c.edit == TEdit::Type && !c.canModify) {
            // Typing into a table that cannot be changed tells why, as the
            // table itself words it.
            QCOMPARE(int(messages.Requests().size()), 1);
            // Equal to the table's own CannotModifyMessage(), and starting with kReadOnlyMessage.
            QCOMPARE(messages.Texts().front().toStdString(), form->ADOTable1->CannotModifyMessage());
            QVERIFY2(messages.Texts().front().startsWith(QLatin1String(kReadOnlyMessage)),
                     qPrintable(messages.Texts().front()));
        } else {
            // An edit that is allowed, posted or toggled, raises no message at all.
            QVERIFY2(messages.Requests().empty(), qPrintable(messages.Texts().join('\n')));
        }
        // A refused edit leaves the cell showing what it showed before.
        if (!c.canModify)
            QCOMPARE(Shown(grid, c.col, c.row), QLatin1String(c.shownBefore));
    }
    // The window goes first so that its connection closes, then the capabilities come back, then
    // the folder is made writable again so that QTemporaryDir can remove it.
    form.reset();
    obey.reset();
    ::chmod(folder.toLocal8Bit().constData(), 0755);
    // The program left nothing beside the file (a journal, or the log files
    // of a write-ahead-log file, which its last connection removes).
    const QStringList left = QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden);
    // QDir::System lists the FIFO too, and Hidden catches dot files; exactly the case's own file
    // must remain, so no -wal or -shm beside a WAL file.
    QCOMPARE(left, QStringList{QLatin1String(c.fileName)});

    // Read back through a new connection after the window is gone; the FIFO case has neither query
    // nor journal mode and skips both.
    if (*c.query)
        QCOMPARE(QString::fromStdString(fixture::QueryValue(path.toStdString(), c.query)), QLatin1String(c.stored));
    if (*c.journalMode)
        QCOMPARE(QString::fromStdString(fixture::QueryValue(path.toStdString(), "PRAGMA journal_mode")),
                 QLatin1String(c.journalMode));
}

// The file keeps its rollback journal, so a copy of "cars.mdb" alone, taken
// while the program still runs, holds the posted value.
void OtherProgramsFilesTest::aCopyOfTheFileAloneHoldsEveryPost()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cars.mdb"));
    QVERIFY(RunShell(path, kCars));
    // The fresh file starts in rollback (delete) journal mode.
    QCOMPARE(QString::fromStdString(fixture::QueryValue(path.toStdString(), "PRAGMA journal_mode")),
             QStringLiteral("delete"));
    TMessageCapture messages;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    auto form = std::make_unique<TForm1>();
    form->DoCreate();
    QDir::setCurrent(old);
    form->show();
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    TDBDataGrid* grid = form->DBDataGrid1;
    grid->setFocus();
    grid->FocusCell(2, 2);
    // '4' opens the editor, "56" follows and Return posts 456 into Price of the first record.
    QTest::keyClick(grid, Qt::Key_4);
    QTRY_VERIFY(grid->EditorMode());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("56"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(form->ADOTable1->State(), dsBrowse);

    const QString copy = dir.filePath(QStringLiteral("copy.mdb"));
    // Only the main file is copied, without any journal; reading 456 from the copy means the post
    // is already in the file itself while the window still has it open.
    QVERIFY(QFile::copy(path, copy));
    QCOMPARE(QString::fromStdString(fixture::QueryValue(copy.toStdString(), "SELECT Price FROM Cars")),
             QStringLiteral("456"));
    QVERIFY(messages.Requests().empty());
    form.reset();
    // Closing the window leaves the file in delete mode.
    QCOMPARE(QString::fromStdString(fixture::QueryValue(path.toStdString(), "PRAGMA journal_mode")),
             QStringLiteral("delete"));
}

// A file deleted while the program runs: the edit is not posted into it
// unseen; the refusal names the file, and the record stays in edit state
// after a check-box toggle so that nothing is silently lost.
void OtherProgramsFilesTest::postIntoADeletedFileIsRefusedWithItsName()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cars.mdb"));
    QVERIFY(RunShell(path, kCars));
    TMessageCapture messages;
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir.path());
    auto form = std::make_unique<TForm1>();
    form->DoCreate();
    QDir::setCurrent(old);
    form->show();
    QApplication::setActiveWindow(form.get());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Removed after the window has opened and shown it.
    QVERIFY(QFile::remove(path));

    TDBDataGrid* grid = form->DBDataGrid1;
    grid->setFocus();
    grid->FocusCell(3, 2);
    // Space on the check-box cell starts an edit and tries to post at once.
    QTest::keyClick(grid, Qt::Key_Space);
    QCOMPARE(int(messages.Requests().size()), 1);
    const QString text = messages.Requests()[0].text;
    // The one message gives both the reason and the file's name.
    QVERIFY2(text.contains(QLatin1String("was deleted, moved or replaced")), qPrintable(text));
    QVERIFY2(text.contains(QLatin1String("cars.mdb")), qPrintable(text));
    // The record stays in dsEdit, so the toggled value is held, not dropped.
    QCOMPARE(form->ADOTable1->State(), dsEdit);
    // The refused post did not create the file again.
    QVERIFY(!QFile::exists(path));
}

// QTEST_MAIN makes the application object and runs the private slots in declaration order; the
// .moc include supplies the Q_OBJECT code for a class declared in a .cpp.
QTEST_MAIN(OtherProgramsFilesTest)
#include "OtherProgramsFilesTest.moc"
