// Text sizes in the grid: a changed text longer than its field's size is
// refused with a message, whatever ends the edit, and the edit stays open
// until the user shortens it or presses Esc; an untouched long text is
// never refused; the editors and Paste count the size in characters (code
// points in a SQLite file) and never cut one in two. Every value is read
// back through a connection of its own.

#include "GridFixture.h"

#include "Application.h"
#include "ComboInplaceEditor.h"
#include "MessageBox.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using gridtest::TableWith;
using gridtest::TGridFixture;

namespace {

// Columns 1 to 4: ID, Name VARCHAR(10), Land VARCHAR(8), Tag VARCHAR(2).
// Record 1 holds a Name of 30 characters that another program wrote
// (SQLite does not enforce declared sizes).
const char kLong[] = "abcdefghijklmnopqrstuvwxyz0123";

std::vector<std::string> Sized()
{
    return TableWith("ID INTEGER PRIMARY KEY, Name VARCHAR(10), Land VARCHAR(8), Tag VARCHAR(2)",
                     {std::string("1, '") + kLong + "', 'Spain', 'a\xF0\x9F\x98\x80'", "2, 'Fiat', 'Italy', NULL"});
}

QString U(const char* utf8) { return QString::fromUtf8(utf8); }

// Types `text` as one key press, as an input method hands over a character
// beyond U+FFFF (two UTF-16 units).
void TypeAsOneKey(TGridFixture& f, const QString& text)
{
    QTest::sendKeyEvent(QTest::Click, f.Grid().InplaceEditor()->Widget(), Qt::Key_unknown, text, Qt::NoModifier);
}

QString EditorText(TGridFixture& f)
{
    QWidget* widget = f.Grid().InplaceEditor()->Widget();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    return static_cast<QLineEdit*>(widget)->text();
}

} // namespace

class DBGridTextSizeTest : public QObject
{
    Q_OBJECT

private slots:
    void changedLongTextIsRefusedAndTheEditStays_data();
    void changedLongTextIsRefusedAndTheEditStays();
    void comboChoiceLongerThanTheSizeIsRefused();
    void closingTheWindowKeepsARefusedEdit();
    void sizesCountCharacters_data();
    void sizesCountCharacters();
    void pasteCutsToTheSizeBetweenCharacters();
};

void DBGridTextSizeTest::changedLongTextIsRefusedAndTheEditStays_data()
{
    QTest::addColumn<QString>("leaveBy");
    QTest::newRow("Enter") << "enter";
    QTest::newRow("Tab") << "tab";
    QTest::newRow("Down") << "down";
    QTest::newRow("a click on another record") << "click";
    QTest::newRow("the wheel") << "wheel";
    QTest::newRow("the navigator's Post") << "post";
    QTest::newRow("the navigator's Next") << "next";
    QTest::newRow("the Paste command") << "paste";
}

void DBGridTextSizeTest::changedLongTextIsRefusedAndTheEditStays()
{
    QFETCH(QString, leaveBy);
    // Outlives the fixture: a failed check must not leave a real box open.
    TMessageCapture messages;
    TGridFixture f(Sized());
    f.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.Window()));
    f.Click(2, 2);
    f.Key(Qt::Key_F2);
    QVERIFY(f.Grid().EditorMode());
    f.Key(Qt::Key_End);
    f.Key(Qt::Key_Backspace);
    const QString edited = QString::fromLatin1(kLong).chopped(1);
    QCOMPARE(EditorText(f), edited);

    if (leaveBy == "enter")
        f.Key(Qt::Key_Return);
    else if (leaveBy == "tab")
        f.Key(Qt::Key_Tab);
    else if (leaveBy == "down")
        f.Key(Qt::Key_Down);
    else if (leaveBy == "click")
        f.Click(3, 3);
    else if (leaveBy == "wheel")
        f.Wheel(-1);
    else if (leaveBy == "post")
        f.Press(nbPost);
    else if (leaveBy == "next")
        f.Press(nbNext);
    else if (leaveBy == "paste") {
        QApplication::clipboard()->setText(QStringLiteral("x"));
        Guarded([&] { f.Grid().PasteSelectionFromClipboard(); });
    }

    QCOMPARE(messages.Texts(), QStringList{QStringLiteral(
                                   "The text is too long for field 'Name', which holds at most 10 characters; "
                                   "the text has 29.")});
    QVERIFY(f.Grid().EditorMode());
    QCOMPARE(EditorText(f), edited);
    QCOMPARE(f.Table().State(), dsEdit);
    QCOMPARE(f.Grid().Row(), 2);
    QCOMPARE(f.Grid().Col(), 2);
    QCOMPARE(f.FileValue("SELECT Name FROM Cars WHERE ID = 1"), std::string(kLong));
    QCOMPARE(f.FileValue("SELECT Land FROM Cars WHERE ID = 2"), std::string("Italy"));
    // The keyboard is back in the editor.
    QCOMPARE(QApplication::focusWidget(), f.Grid().InplaceEditor()->Widget());

    // The user goes on with the same edit: typing reaches the editor.
    f.Type(QStringLiteral("9"));
    QCOMPARE(EditorText(f), edited + QLatin1Char('9'));
    // Esc drops the edit; the stored text is whole.
    f.Key(Qt::Key_Escape);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.FileValue("SELECT Name FROM Cars WHERE ID = 1"), std::string(kLong));
    QCOMPARE(messages.Texts().size(), 1);

    // Shortened to the size, the same keys store it.
    f.Key(Qt::Key_F2);
    f.Paste(QStringLiteral("0123456789"));
    f.Key(Qt::Key_Return);
    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.FileValue("SELECT Name FROM Cars WHERE ID = 1"), std::string("0123456789"));
}

void DBGridTextSizeTest::comboChoiceLongerThanTheSizeIsRefused()
{
    TMessageCapture messages;
    TGridFixture f(Sized());
    f.Grid().OnGetEditorType = [](TObject*, int col, int, TEditorType& kind) {
        if (col == 3)
            kind = edComboEdit;
    };
    f.Grid().OnGetEditorProp = [&f](TObject*, int col, int, TEditLink*) {
        if (col == 3)
            f.Grid().EditCombo()->Items = QStringList{QStringLiteral("France"), QStringLiteral("United Kingdom")};
    };
    f.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.Window()));
    f.Click(3, 3);
    f.Key(Qt::Key_Return);
    auto* combo = qobject_cast<QComboBox*>(f.Grid().InplaceEditor()->Widget());
    QVERIFY(combo);
    // Chosen from the list with the keyboard: Alt+Down, Down twice, Enter.
    f.Key(Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(f.Grid().EditCombo()->ListOpen());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!f.Grid().EditCombo()->ListOpen());
    QCOMPARE(combo->currentText(), QStringLiteral("United Kingdom"));
    f.Key(Qt::Key_Return);
    QCOMPARE(messages.Texts(), QStringList{QStringLiteral(
                                   "The text is too long for field 'Land', which holds at most 8 characters; "
                                   "the text has 14.")});
    QVERIFY(f.Grid().EditorMode());
    QCOMPARE(EditorText(f), QStringLiteral("United Kingdom"));
    QCOMPARE(f.Table().State(), dsEdit);
    QCOMPARE(f.FileValue("SELECT Land FROM Cars WHERE ID = 2"), std::string("Italy"));
    f.Key(Qt::Key_Escape);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.FileValue("SELECT Land FROM Cars WHERE ID = 2"), std::string("Italy"));
    // A choice that fits is stored.
    f.Key(Qt::Key_Return);
    f.Key(Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(f.Grid().EditCombo()->ListOpen());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!f.Grid().EditCombo()->ListOpen());
    QCOMPARE(combo->currentText(), QStringLiteral("France"));
    f.Key(Qt::Key_Return);
    QCOMPARE(messages.Texts().size(), 1);
    QCOMPARE(f.FileValue("SELECT Land FROM Cars WHERE ID = 2"), std::string("France"));
}

void DBGridTextSizeTest::closingTheWindowKeepsARefusedEdit()
{
    // Outlives the fixture: a failed check must not leave a real box open.
    TMessageCapture messages;
    TGridFixture f(Sized());
    f.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.Window()));
    f.Click(2, 2);
    f.Key(Qt::Key_F2);
    f.Key(Qt::Key_End);
    f.Key(Qt::Key_Backspace);
    QVERIFY(!f.Window().close());
    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY(f.Window().isVisible());
    QVERIFY(f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsEdit);
    f.Key(Qt::Key_Escape);
    QVERIFY(f.Window().close());
    QCOMPARE(f.FileValue("SELECT Name FROM Cars WHERE ID = 1"), std::string(kLong));
}

void DBGridTextSizeTest::sizesCountCharacters_data()
{
    // Column 4 is Tag VARCHAR(2), holding "a😀" in record 1 and nothing in
    // record 2; column 2 is Name VARCHAR(10).
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("keys");   // "home del": keys; "type:..." one key each; "key:..." one key; "paste:..."
    QTest::addColumn<QString>("shown");  // the editor's text afterwards
    QTest::addColumn<QString>("stored");
    QTest::newRow("a of a-emoji replaced by b") << 4 << 0 << "home del|type:b" << U("b\xF0\x9F\x98\x80")
                                               << U("b\xF0\x9F\x98\x80");
    QTest::newRow("typed emoji fills two characters") << 4 << 1 << "type:x|key:\xF0\x9F\x98\x80|type:y"
                                                      << U("x\xF0\x9F\x98\x80") << U("x\xF0\x9F\x98\x80");
    QTest::newRow("Ctrl+V into the editor keeps whole characters")
        << 4 << 1 << "paste:\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82"
        << U("\xF0\x9F\x98\x80\xF0\x9F\x98\x81") << U("\xF0\x9F\x98\x80\xF0\x9F\x98\x81");
    QTest::newRow("ten characters of eleven UTF-16 units") << 2 << 1 << "paste:abcdefghi\xF0\x9F\x98\x80xyz"
                                                          << U("abcdefghi\xF0\x9F\x98\x80")
                                                          << U("abcdefghi\xF0\x9F\x98\x80");
}

void DBGridTextSizeTest::sizesCountCharacters()
{
    QFETCH(int, col);
    QFETCH(int, record);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    // Outlives the fixture: a failed check must not leave a real box open.
    TMessageCapture messages;
    TGridFixture f(Sized());
    f.Click(col, 2 + record);
    f.Key(Qt::Key_F2);
    QVERIFY(f.Grid().EditorMode());
    for (const QString& step : keys.split(QLatin1Char('|'))) {
        if (step == QLatin1String("home del")) {
            f.Key(Qt::Key_Home);
            f.Key(Qt::Key_Delete);
        } else if (step.startsWith(QLatin1String("type:"))) {
            f.Type(step.mid(5));
        } else if (step.startsWith(QLatin1String("key:"))) {
            TypeAsOneKey(f, step.mid(4));
        } else if (step.startsWith(QLatin1String("paste:"))) {
            f.Paste(step.mid(6));
        }
    }
    QCOMPARE(EditorText(f), shown);
    f.Key(Qt::Key_Return);
    QVERIFY(messages.Texts().isEmpty());
    QCOMPARE(f.Table().State(), dsBrowse);
    const std::string column = col == 4 ? "Tag" : "Name";
    QCOMPARE(QString::fromStdString(f.FileValue("SELECT " + column + " FROM Cars WHERE ID = " +
                                                std::to_string(record + 1))),
             stored);
}

void DBGridTextSizeTest::pasteCutsToTheSizeBetweenCharacters()
{
    // Paste cuts to the size without a message, and never inside a
    // character: 10 characters of Name, 2 of Tag, whatever their UTF-16
    // length.
    // Outlives the fixture: a failed check must not leave a real box open.
    TMessageCapture messages;
    TGridFixture f(Sized());
    f.Click(2, 2);
    QApplication::clipboard()->setText(
        U("abcdefghi\xF0\x9F\x98\x80xyz\tkeep\t\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xF0\x9F\x98\x82\r\n"
          "0123456789A\tItaly\tb\xF0\x9F\x98\x80\xF0\x9F\x98\x81\r\n"));
    Guarded([&] { f.Grid().PasteSelectionFromClipboard(); });
    QVERIFY(messages.Texts().isEmpty());
    QCOMPARE(U(f.FileValue("SELECT Name || '|' || Land || '|' || Tag FROM Cars WHERE ID = 1").c_str()),
             U("abcdefghi\xF0\x9F\x98\x80|keep|\xF0\x9F\x98\x80\xF0\x9F\x98\x81"));
    QCOMPARE(U(f.FileValue("SELECT Name || '|' || Land || '|' || Tag FROM Cars WHERE ID = 2").c_str()),
             U("0123456789|Italy|b\xF0\x9F\x98\x80"));
}

QTEST_MAIN(DBGridTextSizeTest)
#include "DBGridTextSizeTest.moc"
