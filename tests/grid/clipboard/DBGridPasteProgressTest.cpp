// A long paste: its progress in the footer strip and the busy cursor, Esc
// and closing the window stopping it after the value being written, every
// other key and click dropped meanwhile, and no lock on the file held
// between two values. The busy cursor delay is 0, so the paste handles the
// window's events before each value; events are posted from the paste's
// own after-value event, so nothing depends on time. Values are read back
// through a connection of its own.

#include "GridFixture.h"

#include "MessageBox.h"
#include "PasteProgress.h"
#include "SqliteFixture.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QtTest>

#include <sqlite3.h>


using namespace gridtest;

namespace {

constexpr int kRecords = 8;

// Records 1 to 8, Price 0: automatic columns 1 ID, 2 Price, 3 Note.
std::vector<std::string> Records()
{
    std::vector<std::string> rows;
    for (int i = 1; i <= kRecords; ++i)
        rows.push_back(std::to_string(i) + ", 0, 'n'");
    return rows;
}

// Prices 11, 12, ... for the records from the first, one line each.
QString PriceLines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QString::number(11 + i) + QStringLiteral("\r\n");
    return text;
}

std::string Prices(const TGridFixture& f)
{
    std::string joined;
    for (const std::string& v : fixture::Query(f.Path(), "SELECT Price FROM Cars ORDER BY ID"))
        joined += (joined.empty() ? "" : "|") + v;
    return joined;
}

void PasteAtFirstPrice(TGridFixture& f, const QString& text)
{
    f.Grid().FocusCell(2, 2);
    QGuiApplication::clipboard()->setText(text);
    f.Grid().PasteSelectionFromClipboard();
}

// The events a user could send meanwhile.
enum class TInput { Escape, CloseWindow, KeyX, ClickLastRow, Nothing };

void Post(TGridFixture& f, TInput input)
{
    QWidget* viewport = f.Grid().viewport();
    switch (input) {
    case TInput::Escape:
        QCoreApplication::postEvent(&f.Grid(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        break;
    case TInput::CloseWindow:
        QCoreApplication::postEvent(&f.Window(), new QCloseEvent);
        break;
    case TInput::KeyX:
        QCoreApplication::postEvent(&f.Grid(), new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x"));
        break;
    case TInput::ClickLastRow: {
        const QPoint at = f.Grid().CellRect(1, 7).center();
        QCoreApplication::postEvent(viewport, new QMouseEvent(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at),
                                                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
        QCoreApplication::postEvent(viewport, new QMouseEvent(QEvent::MouseButtonRelease, at,
                                                              viewport->mapToGlobal(at), Qt::LeftButton,
                                                              Qt::NoButton, Qt::NoModifier));
        break;
    }
    case TInput::Nothing:
        break;
    }
}

} // namespace

class DBGridPasteProgressTest : public QObject
{
    Q_OBJECT

private slots:
    void inputDuringPaste_data();
    void inputDuringPaste();
    void progressTextWhileWriting();
    void shortPasteShowsNothing();
    void noLockHeldBetweenValues();
    void stoppedTextNumbers_data();
    void stoppedTextNumbers();
};

void DBGridPasteProgressTest::inputDuringPaste_data()
{
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("after");  // posted after this many values
    QTest::addColumn<QString>("prices");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("windowOpen");
    const QStringList none;
    QTest::newRow("Esc after the first value")
        << int(TInput::Escape) << 1 << "11.0|0.0|0.0|0.0|0.0|0.0" << QStringList{"Paste stopped: 5 of 6 values were not written."}
        << true;
    QTest::newRow("Esc after the fourth value")
        << int(TInput::Escape) << 4 << "11.0|12.0|13.0|14.0|0.0|0.0" << QStringList{"Paste stopped: 2 of 6 values were not written."}
        << true;
    QTest::newRow("closing the window stops, then closes")
        << int(TInput::CloseWindow) << 2 << "11.0|12.0|0.0|0.0|0.0|0.0"
        << QStringList{"Paste stopped: 4 of 6 values were not written."} << false;
    QTest::newRow("a typed key is dropped") << int(TInput::KeyX) << 2 << "11.0|12.0|13.0|14.0|15.0|16.0" << none << true;
    QTest::newRow("a click is dropped") << int(TInput::ClickLastRow) << 2 << "11.0|12.0|13.0|14.0|15.0|16.0" << none
                                        << true;
    QTest::newRow("Esc on the last value is too late")
        << int(TInput::Escape) << 6 << "11.0|12.0|13.0|14.0|15.0|16.0" << none << true;
}

void DBGridPasteProgressTest::inputDuringPaste()
{
    QFETCH(int, input);
    QFETCH(int, after);
    QFETCH(QString, prices);
    QFETCH(QStringList, messages);
    QFETCH(bool, windowOpen);
    std::vector<std::string> rows;
    for (int i = 1; i <= 6; ++i)
        rows.push_back(std::to_string(i) + ", 0, 'n'");
    TGridFixture f(TableWith("ID INTEGER PRIMARY KEY, Price REAL, Note TEXT", rows));
    f.Window().show();
    f.Grid().SetBusyCursorDelay(0);
    int values = 0;
    f.Grid().OnClipboardAfterPasteCell = [&](TObject*, int, int, const QString&) {
        if (++values == after)
            Post(f, TInput(input));
    };
    TMessageCapture capture;
    PasteAtFirstPrice(f, PriceLines(6));
    QCOMPARE(QString::fromStdString(Prices(f)), prices);
    QCOMPARE(capture.Texts(), messages);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Window().isVisible(), windowOpen);
    // Nothing the dropped input would have done: no editor, no other row.
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().RecordIndex(), messages.isEmpty() ? 5 : after - 1);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(f.Grid().FooterNotice(), QString());
}

void DBGridPasteProgressTest::progressTextWhileWriting()
{
    TGridFixture f(TableWith("ID INTEGER PRIMARY KEY, Price REAL, Note TEXT", Records()));
    ShowFooter(f.Grid());
    f.Window().show();
    f.Grid().SetBusyCursorDelay(0);
    QStringList notices;
    bool busy = true;
    f.Grid().OnClipboardAfterPasteCell = [&](TObject*, int, int, const QString&) {
        notices << f.Grid().FooterNotice();
        busy = busy && QGuiApplication::overrideCursor() && QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
    };
    // Two values a line: the Note column takes the second.
    QString text;
    for (int i = 0; i < 3; ++i)
        text += QStringLiteral("%1\tm%1\r\n").arg(i);
    PasteAtFirstPrice(f, text);
    QCOMPARE(notices, (QStringList{"Pasting\u2026 0 of 6 values", "Pasting\u2026 1 of 6 values",
                                   "Pasting\u2026 2 of 6 values", "Pasting\u2026 3 of 6 values",
                                   "Pasting\u2026 4 of 6 values", "Pasting\u2026 5 of 6 values"}));
    QVERIFY(busy);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    QCOMPARE(f.Grid().FooterNotice(), QString());
    QCOMPARE(fixture::QueryValue(f.Path(), "SELECT group_concat(Note, '|') FROM Cars WHERE ID <= 3"), "m0|m1|m2");
}

void DBGridPasteProgressTest::shortPasteShowsNothing()
{
    // Under the delay (the default half second is never reached by two
    // values that stop at once) nothing shows and Esc is not looked at.
    TGridFixture f(TableWith("ID INTEGER PRIMARY KEY, Price REAL, Note TEXT", Records()));
    f.Window().show();
    f.Grid().SetBusyCursorDelay(1 << 30);
    bool shown = false;
    f.Grid().OnClipboardAfterPasteCell = [&](TObject*, int, int, const QString&) {
        shown = shown || QGuiApplication::overrideCursor() || !f.Grid().FooterNotice().isEmpty();
        Post(f, TInput::Escape);
    };
    TMessageCapture capture;
    PasteAtFirstPrice(f, PriceLines(3));
    QVERIFY(!shown);
    QCOMPARE(Prices(f), std::string("11.0|12.0|13.0|0.0|0.0|0.0|0.0|0.0"));
    QCOMPARE(capture.Texts(), QStringList());
    QCoreApplication::processEvents();
}

void DBGridPasteProgressTest::noLockHeldBetweenValues()
{
    // Between two values the paste holds no lock on the file: a writer
    // that does not wait at all gets through after every value.
    TGridFixture f(TableWith("ID INTEGER PRIMARY KEY, Price REAL, Note TEXT", Records()));
    fixture::Execute(f.Path(), "CREATE TABLE Other (n INTEGER)");
    f.Window().show();
    f.Grid().SetBusyCursorDelay(0);
    sqlite3* other = nullptr;
    QCOMPARE(sqlite3_open(f.Path().c_str(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 0);
    int written = 0;
    f.Grid().OnClipboardAfterPasteCell = [&](TObject*, int, int, const QString&) {
        if (sqlite3_exec(other, "INSERT INTO Other VALUES (1)", nullptr, nullptr, nullptr) == SQLITE_OK)
            ++written;
    };
    PasteAtFirstPrice(f, PriceLines(kRecords));
    sqlite3_close(other);
    QCOMPARE(written, kRecords);
    QCOMPARE(fixture::QueryValue(f.Path(), "SELECT count(*) FROM Other"), std::to_string(kRecords));
}

void DBGridPasteProgressTest::stoppedTextNumbers_data()
{
    QTest::addColumn<int>("notWritten");
    QTest::addColumn<int>("total");
    QTest::addColumn<QString>("stopped");
    QTest::addColumn<QString>("pasting");
    QTest::newRow("thousands") << 5800 << 10000 << "Paste stopped: 5,800 of 10,000 values were not written."
                               << "Pasting\u2026 4,200 of 10,000 values";
    QTest::newRow("one") << 1 << 2 << "Paste stopped: 1 of 2 values were not written." << "Pasting\u2026 1 of 2 values";
}

void DBGridPasteProgressTest::stoppedTextNumbers()
{
    QFETCH(int, notWritten);
    QFETCH(int, total);
    QFETCH(QString, stopped);
    QFETCH(QString, pasting);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QCOMPARE(PasteStoppedText(notWritten, total), stopped);
    QCOMPARE(PastingNotice(total - notWritten, total), pasting);
    QLocale::setDefault(QLocale::c());
}

QTEST_MAIN(DBGridPasteProgressTest)
#include "DBGridPasteProgressTest.moc"
