// Edit write-back, driven through the widget with the mouse, the keyboard
// and the navigator: opening and leaving an editor (and what the focus
// moving elsewhere does to it), refused texts and posts (a constraint, a
// conflict, a locked file), Esc, and the navigator's Post and Cancel, also
// with a real error box. Every value said to reach
// the file is read back through a connection of its own.

#include "GridFixture.h"

#include "Exception.h"
#include "MessageBox.h"
#include "SqliteFixture.h"

#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QLocale>
#include <QScrollBar>
#include <QTest>

#include <sqlite3.h>

using gridtest::CarsTable;
using gridtest::TableWith;
using gridtest::TGridFixture;
using gridtest::ThreeCars;

class DBGridEditTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void typingIntoACellStoresTheValueAtOnce();
    void leavingTheCell_data();
    void leavingTheCell();
    void enterOpensAndLeavingUntouchedKeepsTheValues();
    void editorEvents();
    void emptyTableFirstRecord();
    void lettersInANumberStaySilent();
    void thousandsSeparators_data();
    void thousandsSeparators();
    void refusedPostIsReportedThenCancelled_data();
    void refusedPostIsReportedThenCancelled();
    void conflictShowsTheValuesInTheFile();
    void escWithEditor();
    void escWithEditorOnAnAppendedRecord();
    void escWithoutEditor();
    void navigatorPostWithOpenEditor();
    void navigatorPostRefusedKeepsTheEdit();
    void navigatorPostRefusedInARealBox_data();
    void navigatorPostRefusedInARealBox();
    void focusToAnotherWindowKeepsTheEdit();
    void openingAndLeavingNeverCutsTheText_data();
    void openingAndLeavingNeverCutsTheText();
    void lockedFileIsReportedThenCancelled();
    void navigatorMovesWithOpenEditor();
    void closingTheWindowPostsTheOpenEdit();
    void typingAfterTheEditedRowScrolledAwayReachesTheEditor();
    void f2OpensTheEditorOfEditableCellsOnly();
    void doubleClickOpensTheEditorOfEditableCellsOnly();
};

void DBGridEditTest::typingIntoACellStoresTheValueAtOnce()
{
    TGridFixture f(ThreeCars());
    f.Click(2, 3);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    f.Type("77");
    QVERIFY(f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsEdit);
    QCOMPARE(f.EditorText(), QStringLiteral("77"));
    QCOMPARE(f.Grid().IndicatorAt(3), TIndicatorShape::IBeam);
    f.Key(Qt::Key_Return);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Price(2), std::string("77"));
    QCOMPARE(f.Shown(2, 3), QStringLiteral("77.00"));
    QCOMPARE(f.Table().RecordIndex(), 1);
}

void DBGridEditTest::leavingTheCell_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("record");  // current record afterwards
    QTest::addColumn<int>("col");
    QTest::newRow("Enter") << "enter" << 1 << 2;
    QTest::newRow("Tab") << "tab" << 1 << 3;
    QTest::newRow("Shift+Tab") << "backtab" << 1 << 1;
    QTest::newRow("click on another row") << "click" << 0 << 1;
    QTest::newRow("Down") << "down" << 2 << 2;
    QTest::newRow("Up") << "up" << 0 << 2;
    QTest::newRow("wheel down") << "wheel" << 2 << 2;
    QTest::newRow("focus to another control") << "focus" << 1 << 2;
    QTest::newRow("click on a check box of the window") << "checkbox" << 1 << 2;
    QTest::newRow("EndEditing") << "end" << 1 << 2;
}

void DBGridEditTest::leavingTheCell()
{
    QFETCH(QString, how);
    QFETCH(int, record);
    QFETCH(int, col);
    TGridFixture f(ThreeCars());
    auto* other = new QLineEdit(&f.Window());
    other->move(800, 300);
    other->show();
    auto* box = new QCheckBox(QStringLiteral("Box"), &f.Window());
    box->move(800, 80);
    box->show();
    f.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.Window()));
    f.Click(2, 3);
    f.Type("88");
    QVERIFY(f.Grid().EditorMode());
    if (how == "enter")
        f.Key(Qt::Key_Return);
    else if (how == "tab")
        f.Key(Qt::Key_Tab);
    else if (how == "backtab")
        f.Key(Qt::Key_Backtab, Qt::ShiftModifier);
    else if (how == "click")
        f.Click(1, 2);
    else if (how == "down")
        f.Key(Qt::Key_Down);
    else if (how == "up")
        f.Key(Qt::Key_Up);
    else if (how == "wheel")
        f.Wheel(-1);
    else if (how == "focus")
        other->setFocus(Qt::TabFocusReason);
    else if (how == "checkbox")
        QTest::mouseClick(box, Qt::LeftButton);
    else
        f.Grid().EndEditing();
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Price(2), std::string("88"));
    QCOMPARE(f.Table().RecordIndex(), record);
    QCOMPARE(f.Grid().Row(), 2 + record);
    QCOMPARE(f.Grid().Col(), col);
}

void DBGridEditTest::enterOpensAndLeavingUntouchedKeepsTheValues()
{
    TGridFixture f(ThreeCars());
    TMessageCapture messages;
    f.Click(2, 3);
    f.Key(Qt::Key_Return);
    QVERIFY(f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsEdit);
    QCOMPARE(f.EditorText(), QStringLiteral("12000.5"));  // the edit text, not "12000.50"
    f.Key(Qt::Key_Return);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Price(2), std::string("12000.5"));
    QVERIFY(messages.Texts().isEmpty());
}

void DBGridEditTest::editorEvents()
{
    TGridFixture f(ThreeCars());
    QStringList events;
    TEditorType answer = edNormal;
    bool overrideAnswer = false;
    f.Grid().OnGetEditorType = [&](TObject* sender, int col, int row, TEditorType& kind) {
        QCOMPARE(sender, static_cast<TObject*>(&f.Grid()));
        events << QStringLiteral("type %1,%2,%3").arg(col).arg(row).arg(int(kind));
        if (overrideAnswer)
            kind = answer;
    };
    f.Grid().OnGetEditorProp = [&](TObject*, int col, int row, TEditLink* link) {
        events << QStringLiteral("prop %1,%2 %3 %4").arg(col).arg(row).arg(link ? "link" : "null").arg(f.EditorText());
    };
    f.Click(2, 3);
    f.Type("5");
    // The window is asked first, then adjusts the editor in place before the
    // starting key reaches it.
    QCOMPARE(events, (QStringList{"type 2,3,40", "prop 2,3 null 12000.5"}));
    QCOMPARE(f.EditorText(), QStringLiteral("5"));
    f.Key(Qt::Key_Escape);

    events.clear();
    f.Click(1, 3);  // read-only Country: no editor and no event
    f.Key(Qt::Key_Return);
    f.Type("x");
    QVERIFY(!f.Grid().EditorMode());
    QVERIFY(events.isEmpty());

    // edNone from the window: no editor, and the record stays browsed.
    overrideAnswer = true;
    answer = edNone;
    f.Click(2, 3);
    f.Key(Qt::Key_Return);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(events, (QStringList{"type 2,3,40"}));

    // After moving "Price" to position 3 the events name position 3.
    overrideAnswer = false;
    events.clear();
    f.Grid().MoveColumn(2, 3);
    f.Click(3, 2);
    f.Key(Qt::Key_Return);
    QCOMPARE(events.value(0), QStringLiteral("type 3,2,40"));
}

void DBGridEditTest::emptyTableFirstRecord()
{
    TGridFixture f(TableWith("Country TEXT, Price REAL, Type TEXT"));
    QCOMPARE(f.Grid().RowCount(), 3);
    f.Click(2, 2);
    f.Type("5");
    QCOMPARE(f.Table().State(), dsInsert);
    QCOMPARE(f.Grid().RowCount(), 3);  // the new record takes the blank row
    QCOMPARE(f.Grid().Row(), 2);
    QCOMPARE(f.Grid().IndicatorAt(2), TIndicatorShape::Asterisk);
    f.Key(Qt::Key_Tab);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.FileValue("SELECT COUNT(*) || '|' || Price FROM Cars"), std::string("1|5.0"));
}

void DBGridEditTest::lettersInANumberStaySilent()
{
    TGridFixture f(ThreeCars());
    TMessageCapture messages;
    f.Click(2, 3);
    f.Key(Qt::Key_Return);
    f.Paste("12abc");
    QCOMPARE(f.EditorText(), QStringLiteral("12abc"));
    f.Click(2, 2);
    QVERIFY(messages.Texts().isEmpty());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Price(2), std::string("12000.5"));
    QCOMPARE(f.Shown(2, 3), QStringLiteral("12000.50"));
    QCOMPARE(f.Table().RecordIndex(), 0);
}

void DBGridEditTest::thousandsSeparators_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("point decimal") << QLocale::c() << "1,234.5" << "1234.50";
    QTest::newRow("comma decimal") << QLocale(QLocale::German, QLocale::Germany) << "1.234,5" << "1234,50";
    QTest::newRow("comma decimal, two groups") << QLocale(QLocale::German, QLocale::Germany) << "1.001.234,5"
                                               << "1001234,50";
    // Separators that group no digits stay, so the text is refused and the
    // stored 5 stays: never a hundredfold value from a mistyped decimal key.
    const QLocale german(QLocale::German, QLocale::Germany);
    QTest::newRow("de: one group of three") << german << "1.000" << "1000,00";
    QTest::newRow("de: negative, grouped") << german << "-12.345,67" << "-12345,67";
    QTest::newRow("de: decimal point typed") << german << "12.75" << "5,00";
    QTest::newRow("de: group of four") << german << "1.2345" << "5,00";
    QTest::newRow("de: group of two") << german << "1.23,5" << "5,00";
    QTest::newRow("de: first group of four") << german << "1234.567" << "5,00";
    QTest::newRow("de: separator among decimals") << german << "1,234.5" << "5,00";
    QTest::newRow("C: decimal comma typed") << QLocale::c() << "12,75" << "5.00";
}

void DBGridEditTest::thousandsSeparators()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QLocale::setDefault(locale);
    // Without the Price limit of the sample, so the largest case fits.
    TGridFixture f(TableWith("ID INTEGER PRIMARY KEY, Country TEXT, Price CURRENCY, Type TEXT",
                             {"1, 'Germany', 5, 'N'", "2, 'Italy', 6, 'N'"}));
    TMessageCapture messages;
    f.Click(2, 2);
    f.Key(Qt::Key_Return);
    f.Paste(typed);
    f.Key(Qt::Key_Down);
    QVERIFY(messages.Texts().isEmpty());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Shown(2, 2), shown);
    const double stored = std::stod(f.Price(1));
    QCOMPARE(stored, QLocale::c().toDouble(shown.replace(',', '.')));
}

void DBGridEditTest::refusedPostIsReportedThenCancelled_data()
{
    QTest::addColumn<bool>("appended");
    QTest::newRow("edited record") << false;
    QTest::newRow("appended record") << true;
}

void DBGridEditTest::refusedPostIsReportedThenCancelled()
{
    QFETCH(bool, appended);
    TGridFixture f(ThreeCars());
    TMessageCapture messages;
    if (appended) {
        f.Click(2, 4);
        f.Key(Qt::Key_Right);
        f.Key(Qt::Key_Tab);  // past the last cell: a new record
        QCOMPARE(f.Table().State(), dsInsert);
        QCOMPARE(f.Grid().RowCount(), 6);
        f.Key(Qt::Key_Right);
    } else {
        f.Click(2, 3);
    }
    f.Type("2000000");  // the file's CHECK allows less than 1000000
    f.Key(Qt::Key_Return);
    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY2(messages.Texts().first().contains("1000000"), qPrintable(messages.Texts().first()));  // the rule
    QCOMPARE(messages.Requests().front().type, mtError);
    QCOMPARE(f.Table().State(), dsBrowse);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Count(), std::string("3"));
    QCOMPARE(f.Grid().RowCount(), 5);
    QCOMPARE(f.Price(2), std::string("12000.5"));
    QCOMPARE(f.Shown(2, 3), QStringLiteral("12000.50"));
}

void DBGridEditTest::conflictShowsTheValuesInTheFile()
{
    TGridFixture f(ThreeCars());
    TMessageCapture messages;
    fixture::Execute(f.Path(), "UPDATE Cars SET Price = 999 WHERE ID = 2");
    QCOMPARE(f.Shown(2, 3), QStringLiteral("12000.50"));  // read before the change
    f.Click(2, 3);
    f.Type("50");
    f.Key(Qt::Key_Return);
    QCOMPARE(messages.Texts().size(), 1);
    QCOMPARE(messages.Texts().first(), QString::fromLatin1(kRowConflictMessage));
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Price(2), std::string("999"));
    QCOMPARE(f.Shown(2, 3), QStringLiteral("999.00"));
    QCOMPARE(f.Table().RecordIndex(), 1);
}

void DBGridEditTest::escWithEditor()
{
    TGridFixture f(ThreeCars());
    f.Click(2, 3);
    f.Type("5");
    QCOMPARE(f.Table().State(), dsEdit);
    f.Key(Qt::Key_Escape);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Shown(2, 3), QStringLiteral("12000.50"));
    QCOMPARE(f.Price(2), std::string("12000.5"));
}

void DBGridEditTest::escWithEditorOnAnAppendedRecord()
{
    TGridFixture f(ThreeCars());
    f.Click(2, 4);
    f.Key(Qt::Key_Right);
    f.Key(Qt::Key_Tab);
    QCOMPARE(f.Grid().RowCount(), 6);
    QCOMPARE(f.Grid().Row(), 5);
    f.Key(Qt::Key_Right);
    f.Type("5");
    f.Key(Qt::Key_Escape);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Grid().RowCount(), 5);
    QCOMPARE(f.Count(), std::string("3"));
}

void DBGridEditTest::escWithoutEditor()
{
    TGridFixture f(ThreeCars());
    f.Click(2, 3);
    f.Press(nbInsert);
    QCOMPARE(f.Table().State(), dsInsert);
    QCOMPARE(f.Grid().RowCount(), 6);
    f.Key(Qt::Key_Escape);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Grid().RowCount(), 5);
    // A change made outside an editor is dropped too.
    f.Table().Edit();
    f.Table().FieldByName("Brand")->SetText("Changed");
    f.Key(Qt::Key_Escape);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Table().FieldByName("Brand")->AsString(), QStringLiteral("Fiat"));
}

void DBGridEditTest::navigatorPostWithOpenEditor()
{
    TGridFixture f(ThreeCars());
    TMessageCapture messages;
    f.Click(2, 3);
    f.Type("321");
    f.Press(nbPost);
    QVERIFY(messages.Texts().isEmpty());
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Price(2), std::string("321"));
    QCOMPARE(f.Shown(2, 3), QStringLiteral("321.00"));
    // Thousands separators are removed on this path too.
    f.Key(Qt::Key_Return);
    f.Paste("4,321.5");
    f.Press(nbPost);
    QVERIFY(messages.Texts().isEmpty());
    QCOMPARE(f.Price(2), std::string("4321.5"));
}

void DBGridEditTest::navigatorPostRefusedKeepsTheEdit()
{
    TGridFixture f(ThreeCars());
    TMessageCapture messages;
    f.Click(2, 3);
    f.Key(Qt::Key_Return);
    f.Paste("abc");
    f.Press(nbPost);
    QCOMPARE(messages.Texts(), (QStringList{"'abc' is not a valid floating point value for field 'Price'"}));
    QCOMPARE(f.Table().State(), dsEdit);
    QVERIFY(f.Grid().EditorMode());
    // With a German locale a decimal point typed for the comma is refused
    // in the same way, not stored as a hundredfold number.
    messages.Clear();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    f.Paste("12.75");
    f.Press(nbPost);
    QCOMPARE(messages.Texts(), (QStringList{"'12.75' is not a valid floating point value for field 'Price'"}));
    QCOMPARE(f.Table().State(), dsEdit);
    QCOMPARE(f.Price(2), std::string("12000.5"));
    QLocale::setDefault(QLocale::c());
    // A database refusal is shown the same way and keeps the edit.
    messages.Clear();
    f.Paste("2000000");
    f.Press(nbPost);
    QCOMPARE(messages.Texts().size(), 1);
    QCOMPARE(f.Table().State(), dsEdit);
    QVERIFY(f.Grid().EditorMode());
    f.Press(nbCancel);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Shown(2, 3), QStringLiteral("12000.50"));
    QCOMPARE(f.Price(2), std::string("12000.5"));
}

void DBGridEditTest::navigatorPostRefusedInARealBox_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");  // a part of the box's text
    QTest::newRow("letters in a number") << "abc" << "'abc' is not a valid floating point value for field 'Price'";
    QTest::newRow("CHECK constraint") << "2000000" << "1000000";
}

void DBGridEditTest::navigatorPostRefusedInARealBox()
{
    // Regression: the real error box took the focus from the open editor;
    // the grid took that for leaving the cell, ran the cell write-back (a
    // second post, a second box) and cancelled the record's changes.
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TGridFixture f(ThreeCars());
    f.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.Window()));
    f.Click(2, 3);
    f.Key(Qt::Key_Return);
    f.Paste(typed);
    QVERIFY(f.Grid().InplaceEditor()->Widget()->hasFocus());
    gridtest::TModalBoxCloser boxes;
    f.Press(nbPost);
    QCOMPARE(boxes.Texts().size(), 1);
    QVERIFY2(boxes.Texts().first().contains(message), qPrintable(boxes.Texts().first()));
    QCOMPARE(f.Table().State(), dsEdit);
    QVERIFY(f.Grid().EditorMode());
    QCOMPARE(f.EditorText(), typed);
    QCOMPARE(f.Price(2), std::string("12000.5"));
    // The user corrects the value in the same edit and posts it.
    f.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.Window()));
    f.Paste("7");
    f.Press(nbPost);
    QCOMPARE(boxes.Texts().size(), 1);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Price(2), std::string("7"));
}

void DBGridEditTest::focusToAnotherWindowKeepsTheEdit()
{
    // A dialog taking the focus does not end the edit; a control of the
    // grid's own window does (leavingTheCell).
    TGridFixture f(ThreeCars());
    f.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.Window()));
    f.Click(2, 3);
    f.Type("55");
    QDialog dialog;
    auto* input = new QLineEdit(&dialog);
    dialog.setModal(true);
    dialog.show();
    QTRY_VERIFY(input->hasFocus());
    QVERIFY(f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsEdit);
    QCOMPARE(f.Price(2), std::string("12000.5"));
    dialog.close();
    f.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.Window()));
    QCOMPARE(f.EditorText(), QStringLiteral("55"));
    f.Key(Qt::Key_Return);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Price(2), std::string("55"));
}

void DBGridEditTest::openingAndLeavingNeverCutsTheText_data()
{
    // SQLite does not enforce declared sizes, so a stored text can be longer
    // than its field's size; a field without a size has no limit at all.
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("stored");
    QTest::newRow("VARCHAR(5) holding 8 characters") << 2 << "abcdefgh";
    QTest::newRow("TEXT longer than a line edit's default limit") << 3 << QString(40000, QLatin1Char('t'));
}

void DBGridEditTest::openingAndLeavingNeverCutsTheText()
{
    QFETCH(int, col);
    QFETCH(QString, stored);
    const std::string value = stored.toStdString();
    // None of the stored field names: columns 1 to 3 show ID, Name, Notes.
    const std::string field = col == 2 ? "Name" : "Notes";
    TGridFixture f(TableWith("ID INTEGER PRIMARY KEY, Name VARCHAR(5), Notes TEXT",
                             {col == 2 ? "1, '" + value + "', 'x'" : "1, 'x', '" + value + "'"}));
    QCOMPARE(f.Grid().FieldOfColumn(col)->FieldName().toStdString(), field);
    TMessageCapture messages;
    f.Click(col, 2);
    f.Key(Qt::Key_Return);
    QVERIFY(f.Grid().EditorMode());
    QCOMPARE(f.EditorText().size(), stored.size());
    f.Key(Qt::Key_Return);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    QVERIFY(messages.Texts().isEmpty());
    QVERIFY(f.FileValue("SELECT " + field + " FROM Cars") == value);
    // Typing still obeys the size: nothing beyond the loaded length.
    if (col == 2) {
        f.Key(Qt::Key_Return);
        f.Key(Qt::Key_End);
        f.Type("zz");
        QCOMPARE(f.EditorText(), stored);
        f.Key(Qt::Key_Escape);
    }
}

namespace {

// A second connection that holds the file's write lock while it lives, as
// another program in the middle of a write transaction does.
class TWriteLock
{
public:
    explicit TWriteLock(const std::string& path)
    {
        QVERIFY(sqlite3_open(path.c_str(), &db_) == SQLITE_OK);
        QVERIFY(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK);
    }
    ~TWriteLock()
    {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
    TWriteLock(const TWriteLock&) = delete;
    TWriteLock& operator=(const TWriteLock&) = delete;

private:
    sqlite3* db_ = nullptr;
};

} // namespace

void DBGridEditTest::lockedFileIsReportedThenCancelled()
{
    TGridFixture f(ThreeCars());
    TMessageCapture messages;
    {
        TWriteLock lock(f.Path());
        f.Click(2, 3);
        f.Type("50");
        f.Key(Qt::Key_Return);  // waits for the engine's busy timeout
        QCOMPARE(messages.Texts().size(), 1);
        QVERIFY2(messages.Texts().first().contains("locked"), qPrintable(messages.Texts().first()));
        QCOMPARE(messages.Requests().front().type, mtError);
        QVERIFY(!f.Grid().EditorMode());
        QCOMPARE(f.Table().State(), dsBrowse);
        QCOMPARE(f.Shown(2, 3), QStringLiteral("12000.50"));
    }
    QCOMPARE(f.Price(2), std::string("12000.5"));
    // Released: the same edit goes through.
    f.Type("51");
    f.Key(Qt::Key_Return);
    QCOMPARE(messages.Texts().size(), 1);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Price(2), std::string("51"));
    QCOMPARE(f.Shown(2, 3), QStringLiteral("51.00"));
}

void DBGridEditTest::navigatorMovesWithOpenEditor()
{
    TGridFixture f(ThreeCars());
    f.Click(2, 3);
    f.Type("64");
    f.Press(nbNext);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Grid().Row(), 4);
    QCOMPARE(f.Price(2), std::string("64"));
}

void DBGridEditTest::closingTheWindowPostsTheOpenEdit()
{
    TGridFixture f(ThreeCars());
    f.Click(2, 3);
    f.Type("4242");
    f.Window().close();
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Price(2), std::string("4242"));
}

QTEST_MAIN(DBGridEditTest)
// The scroll bar moved the edited row out of view: the editor is hidden, yet
// the edit is open. Keys typed then must not vanish: the view comes back to
// the edited cell and the editor takes them.
void DBGridEditTest::typingAfterTheEditedRowScrolledAwayReachesTheEditor()
{
    std::vector<std::string> rows;
    for (int id = 1; id <= 40; ++id)
        rows.push_back(std::to_string(id) + ", 'Audi', 'Germany', " + std::to_string(id * 100) + ", 'N', 100, NULL");
    TGridFixture f(CarsTable(rows));
    f.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.Window()));
    f.Click(2, 2);
    f.Type("7");
    QCOMPARE(QApplication::focusWidget(), f.Grid().InplaceEditor()->Widget());
    QScrollBar* bar = f.Grid().verticalScrollBar();
    bar->setValue(bar->maximum());
    QVERIFY(f.Grid().EditorMode());
    QVERIFY(!f.Grid().InplaceEditor()->Widget()->isVisible());

    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus);
    QTest::keyClicks(focus, QStringLiteral("8"));
    QVERIFY(f.Grid().InplaceEditor()->Widget()->isVisible());
    QCOMPARE(f.EditorText(), QStringLiteral("78"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(f.Price(1), std::string("78"));
    QCOMPARE(f.Grid().TopRow(), 2);
}

void DBGridEditTest::f2OpensTheEditorOfEditableCellsOnly()
{
    TGridFixture f(ThreeCars());
    f.Click(1, 2);  // Country: read-only
    f.Key(Qt::Key_F2);
    QVERIFY(!f.Grid().EditorMode());
    f.Key(Qt::Key_Right);
    f.Key(Qt::Key_Right);  // Type: a check box (a click would toggle it)
    QCOMPARE(f.Grid().Col(), 3);
    f.Key(Qt::Key_F2);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Shown(3, 2), QStringLiteral("[x]"));
    f.Key(Qt::Key_Left);
    f.Key(Qt::Key_F2);
    QVERIFY(f.Grid().EditorMode());
    QCOMPARE(f.EditorText(), QStringLiteral("30000"));
    f.Type("5");
    f.Key(Qt::Key_Return);
    QCOMPARE(f.Price(1), std::string("5"));
}

void DBGridEditTest::doubleClickOpensTheEditorOfEditableCellsOnly()
{
    TGridFixture f(ThreeCars());
    auto doubleClick = [&](int col, int row) {
        const QRect rect = f.Grid().CellRect(col, row);
        // As the window system delivers one: press, release, double-click, release.
        QTest::mouseClick(f.Grid().viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        QTest::mouseDClick(f.Grid().viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    };
    doubleClick(1, 3);  // Country: read-only
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Grid().Row(), 3);
    doubleClick(3, 3);  // Type: each of the two presses toggles
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.FileValue("SELECT Type FROM Cars WHERE ID = 2"), std::string("N"));
    doubleClick(2, 4);
    QVERIFY(f.Grid().EditorMode());
    QCOMPARE(f.Grid().Row(), 4);
    QCOMPARE(f.EditorText(), QString());
    f.Type("9");
    f.Key(Qt::Key_Return);
    QCOMPARE(f.Price(3), std::string("9"));
}

#include "DBGridEditTest.moc"
