// Edit write-back, driven through the widget with the mouse, the keyboard
// and the navigator: opening and leaving an editor, refused texts and
// posts, Esc, and the navigator's Post and Cancel. Every value said to reach
// the file is read back through a connection of its own.

#include "GridFixture.h"

#include "Exception.h"
#include "MessageBox.h"
#include "SqliteFixture.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>

using gridtest::CarsTable;
using gridtest::TableWith;
using gridtest::TGridFixture;
using gridtest::ThreeCars;

// Each slot builds its own fixture from fresh SQL statements, so no test sees another's file. Only
// thousandsSeparators changes the default QLocale, and cleanup undoes that.
class DBGridEditTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls cleanup after every test function, including each data row. Without it, the
    // German default set by thousandsSeparators would stay in force, and later tests would parse
    // "4,321.5" with the wrong separators.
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
    void navigatorMovesWithOpenEditor();
    void closingTheWindowPostsTheOpenEdit();
};

// Record i stands in grid row 2 + i, so cell (2, 3) is the Price of record 1, the Fiat with ID 2.
// Its file value is read back with Price(2).
void DBGridEditTest::typingIntoACellStoresTheValueAtOnce()
{
    TGridFixture f(ThreeCars());
    // A click only moves the cursor; the editor stays closed and the record stays browsed until a
    // key arrives.
    f.Click(2, 3);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    // The first digit both opens the editor and becomes its start text, replacing "12000.5". That
    // is why the editor holds exactly "77" and the table has already gone to dsEdit.
    f.Type("77");
    QVERIFY(f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsEdit);
    QCOMPARE(f.EditorText(), QStringLiteral("77"));
    QCOMPARE(f.Grid().IndicatorAt(3), TIndicatorShape::IBeam);
    // Return closes the editor, writes its text to the field and posts the record in one step. The
    // current record does not move.
    f.Key(Qt::Key_Return);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Price(2), std::string("77"));
    // The cell shows the currency with two decimals, while the file holds the bare number "77".
    QCOMPARE(f.Shown(2, 3), QStringLiteral("77.00"));
    QCOMPARE(f.Table().RecordIndex(), 1);
}

// The expected position is the current record plus the grid column afterwards; the grid row is
// checked as 2 + record. Editing starts on (2, 3), record 1.
void DBGridEditTest::leavingTheCell_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("record");  // current record afterwards
    QTest::addColumn<int>("col");
    // Enter and EndEditing close the editor in place. Tab and Shift+Tab only change the column,
    // from 2 to 3 or 1.
    QTest::newRow("Enter") << "enter" << 1 << 2;
    QTest::newRow("Tab") << "tab" << 1 << 3;
    QTest::newRow("Shift+Tab") << "backtab" << 1 << 1;
    // The click on (1, 2) lands on Country of record 0, so both the record and the column change.
    QTest::newRow("click on another row") << "click" << 0 << 1;
    QTest::newRow("Down") << "down" << 2 << 2;
    QTest::newRow("Up") << "up" << 0 << 2;
    // Wheel(-1) is one notch towards the user, which moves one record down, the same as the Down
    // key.
    QTest::newRow("wheel down") << "wheel" << 2 << 2;
    QTest::newRow("focus to another control") << "focus" << 1 << 2;
    QTest::newRow("EndEditing") << "end" << 1 << 2;
}

// Every way of leaving must close the editor, post "88" to the file and leave the cursor where the
// data row says.
void DBGridEditTest::leavingTheCell()
{
    QFETCH(QString, how);
    QFETCH(int, record);
    QFETCH(int, col);
    TGridFixture f(ThreeCars());
    // A second control in the same window gives the "focus" case somewhere to send the keyboard
    // focus.
    auto* other = new QLineEdit(&f.Window());
    other->move(800, 300);
    other->show();
    // Focus changes are only delivered to an active window. The test waits until the window is
    // active before any editing starts.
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
    else
        f.Grid().EndEditing();
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Price(2), std::string("88"));
    QCOMPARE(f.Table().RecordIndex(), record);
    // Two fixed rows sit above the data, so record r is grid row 2 + r.
    QCOMPARE(f.Grid().Row(), 2 + record);
    QCOMPARE(f.Grid().Col(), col);
}

// Return on a closed cell opens the editor on the field's current text. A second Return with
// nothing typed leaves the file as it was and shows no message.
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

// OnGetEditorType receives the kind the column presets, which the handler may replace.
// OnGetEditorProp then runs with the editor already created.
void DBGridEditTest::editorEvents()
{
    TGridFixture f(ThreeCars());
    QStringList events;
    TEditorType answer = edNormal;
    bool overrideAnswer = false;
    // Each call is logged as "type col,row,kind". When overrideAnswer is set, the window's answer
    // replaces the preset kind.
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
    // Esc drops this edit, so the next part starts from a browsed record.
    f.Key(Qt::Key_Escape);

    events.clear();
    f.Click(1, 3);  // read-only Country: no editor and no event
    // Neither Return nor a typed letter opens an editor on the read-only column.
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
    // Only the type event fires: with edNone no editor is made, so there is nothing to adjust.
    QCOMPARE(events, (QStringList{"type 2,3,40"}));

    // After moving "Price" to position 3 the events name position 3.
    overrideAnswer = false;
    events.clear();
    // After the move Price stands at position 3 and Type at 2. Cell (3, 2) is therefore Price of
    // record 0, and its kind is still 40.
    f.Grid().MoveColumn(2, 3);
    f.Click(3, 2);
    f.Key(Qt::Key_Return);
    QCOMPARE(events.value(0), QStringLiteral("type 3,2,40"));
}

// An empty table still has three rows: two fixed rows and one blank data row that has no record
// behind it.
void DBGridEditTest::emptyTableFirstRecord()
{
    TGridFixture f(TableWith("Country TEXT, Price REAL, Type TEXT"));
    QCOMPARE(f.Grid().RowCount(), 3);
    f.Click(2, 2);
    // Typing in the blank row starts an insert instead of an edit, because there is no record to
    // edit.
    f.Type("5");
    QCOMPARE(f.Table().State(), dsInsert);
    QCOMPARE(f.Grid().RowCount(), 3);  // the new record takes the blank row
    QCOMPARE(f.Grid().Row(), 2);
    QCOMPARE(f.Grid().IndicatorAt(2), TIndicatorShape::Asterisk);
    // Tab leaves the cell, which posts the new record.
    f.Key(Qt::Key_Tab);
    QCOMPARE(f.Table().State(), dsBrowse);
    // The query joins the count and the Price with '|', so one read checks that exactly one row
    // exists and that it holds 5.0 (a REAL column).
    QCOMPARE(f.FileValue("SELECT COUNT(*) || '|' || Price FROM Cars"), std::string("1|5.0"));
}

// Pasted text is not filtered by the float editor, so letters reach it. Leaving the cell then
// drops the text without any message.
void DBGridEditTest::lettersInANumberStaySilent()
{
    TGridFixture f(ThreeCars());
    TMessageCapture messages;
    f.Click(2, 3);
    f.Key(Qt::Key_Return);
    f.Paste("12abc");
    QCOMPARE(f.EditorText(), QStringLiteral("12abc"));
    // The click goes to record 0. The text that cannot be converted is discarded silently and the
    // click still moves the record; navigator Post reports the same text instead (see
    // navigatorPostRefusedKeepsTheEdit).
    f.Click(2, 2);
    QVERIFY(messages.Texts().isEmpty());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Price(2), std::string("12000.5"));
    QCOMPARE(f.Shown(2, 3), QStringLiteral("12000.50"));
    QCOMPARE(f.Table().RecordIndex(), 0);
}

// Each row gives a locale, a text typed with group separators, and the two-decimal text the cell
// then shows in that locale.
void DBGridEditTest::thousandsSeparators_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("point decimal") << QLocale::c() << "1,234.5" << "1234.50";
    QTest::newRow("comma decimal") << QLocale(QLocale::German, QLocale::Germany) << "1.234,5" << "1234,50";
    QTest::newRow("comma decimal, two groups") << QLocale(QLocale::German, QLocale::Germany) << "1.001.234,5"
                                               << "1001234,50";
}

// The grid and its editor must read decimals and group separators from the default locale. For
// example, German "1.234,5" is stored as 1234.5 and shown as "1234,50".
void DBGridEditTest::thousandsSeparators()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    // The default is set before the fixture is built, so the grid is created under this locale.
    // cleanup restores the C locale afterwards.
    QLocale::setDefault(locale);
    // Without the Price limit of the sample, so the largest case fits.
    TGridFixture f(TableWith("ID INTEGER PRIMARY KEY, Country TEXT, Price CURRENCY, Type TEXT",
                             {"1, 'Germany', 5, 'N'", "2, 'Italy', 6, 'N'"}));
    TMessageCapture messages;
    // Here Price is again column 2; row 2 is record 0, whose ID is 1.
    f.Click(2, 2);
    f.Key(Qt::Key_Return);
    f.Paste(typed);
    f.Key(Qt::Key_Down);
    QVERIFY(messages.Texts().isEmpty());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Shown(2, 2), shown);
    // QLocale::setDefault does not change the C library's locale, so std::stod reads the file's
    // point-decimal text.
    const double stored = std::stod(f.Price(1));
    // The shown text is turned into C-locale form for the comparison: "1001234,50" becomes
    // "1001234.50", which is 1001234.5.
    QCOMPARE(stored, QLocale::c().toDouble(shown.replace(',', '.')));
}

void DBGridEditTest::refusedPostIsReportedThenCancelled_data()
{
    QTest::addColumn<bool>("appended");
    QTest::newRow("edited record") << false;
    QTest::newRow("appended record") << true;
}

// A post the file's CHECK refuses is reported once as an error. The edit or insert is then
// cancelled, leaving the file and the grid as they were.
void DBGridEditTest::refusedPostIsReportedThenCancelled()
{
    QFETCH(bool, appended);
    TGridFixture f(ThreeCars());
    TMessageCapture messages;
    if (appended) {
        // Cell (2, 4) is Price of record 2, the Ford. Right moves to Type, column 3, the last
        // column.
        f.Click(2, 4);
        f.Key(Qt::Key_Right);
        f.Key(Qt::Key_Tab);  // past the last cell: a new record
        QCOMPARE(f.Table().State(), dsInsert);
        QCOMPARE(f.Grid().RowCount(), 6);
        // Right puts the cursor on Price in the new row, so the refused value goes into the
        // appended record.
        f.Key(Qt::Key_Right);
    } else {
        f.Click(2, 3);
    }
    f.Type("2000000");  // the file's CHECK allows less than 1000000
    f.Key(Qt::Key_Return);
    // Exactly one box appears, of type mtError, and its text names the limit. After the box, the
    // record is cancelled instead of being left in edit.
    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY2(messages.Texts().first().contains("1000000"), qPrintable(messages.Texts().first()));  // the rule
    QCOMPARE(messages.Requests().front().type, mtError);
    QCOMPARE(f.Table().State(), dsBrowse);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Count(), std::string("3"));
    // Five rows mean two fixed rows and three records: the appended row is gone again. Count()
    // confirms that nothing reached the file.
    QCOMPARE(f.Grid().RowCount(), 5);
    QCOMPARE(f.Price(2), std::string("12000.5"));
    QCOMPARE(f.Shown(2, 3), QStringLiteral("12000.50"));
}

// A second connection changes the Fiat's Price to 999 after the grid has read it. Posting over
// that row then fails with the row-conflict message.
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
    // The typed 50 is dropped and the other connection's 999 stays in the file. The grid reloads
    // the row, so it shows "999.00" and stays on record 1.
    QCOMPARE(f.Price(2), std::string("999"));
    QCOMPARE(f.Shown(2, 3), QStringLiteral("999.00"));
    QCOMPARE(f.Table().RecordIndex(), 1);
}

// Esc with an open editor cancels both the editor text and the record edit. Nothing is written.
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
    // Tab past the last cell of the last record appends a row: grid row 5 is record 3, the new
    // one.
    f.Key(Qt::Key_Tab);
    QCOMPARE(f.Grid().RowCount(), 6);
    QCOMPARE(f.Grid().Row(), 5);
    f.Key(Qt::Key_Right);
    f.Type("5");
    // Esc on the appended record removes the whole insert. The row count returns to 5 and the file
    // keeps three cars.
    f.Key(Qt::Key_Escape);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Grid().RowCount(), 5);
    QCOMPARE(f.Count(), std::string("3"));
}

void DBGridEditTest::escWithoutEditor()
{
    TGridFixture f(ThreeCars());
    f.Click(2, 3);
    // The navigator's Insert starts a new record without opening an editor. The Fiat stays the
    // record the grid was on.
    f.Press(nbInsert);
    QCOMPARE(f.Table().State(), dsInsert);
    QCOMPARE(f.Grid().RowCount(), 6);
    // Esc on the grid with no editor still cancels the table's pending insert or edit.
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

// Post with an open editor first writes the editor text to the field, then posts, then closes the
// editor.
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

// Post with an open editor differs from leaving the cell: a refused value is reported, and both
// the edit and the editor stay open for correction.
void DBGridEditTest::navigatorPostRefusedKeepsTheEdit()
{
    TGridFixture f(ThreeCars());
    TMessageCapture messages;
    f.Click(2, 3);
    f.Key(Qt::Key_Return);
    f.Paste("abc");
    f.Press(nbPost);
    // A text that does not convert is refused before anything reaches the file.
    QCOMPARE(messages.Texts(), (QStringList{"'abc' is not a valid floating point value for field 'Price'"}));
    QCOMPARE(f.Table().State(), dsEdit);
    QVERIFY(f.Grid().EditorMode());
    // A database refusal is shown the same way and keeps the edit.
    messages.Clear();
    // The editor is still open, so the paste replaces "abc". 2000000 breaks the file's CHECK, a
    // refusal that comes from the database instead.
    f.Paste("2000000");
    f.Press(nbPost);
    QCOMPARE(messages.Texts().size(), 1);
    QCOMPARE(f.Table().State(), dsEdit);
    QVERIFY(f.Grid().EditorMode());
    // Only Cancel ends the refused edit; it restores the old value both in the cell and in the
    // file.
    f.Press(nbCancel);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Shown(2, 3), QStringLiteral("12000.50"));
    QCOMPARE(f.Price(2), std::string("12000.5"));
}

void DBGridEditTest::navigatorMovesWithOpenEditor()
{
    TGridFixture f(ThreeCars());
    f.Click(2, 3);
    f.Type("64");
    // Next posts the open edit before moving: the current record becomes 2, which is grid row 4.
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
    // Closing the window ends the open edit by posting it, not by cancelling it.
    f.Window().close();
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Price(2), std::string("4242"));
}

// QTEST_MAIN creates the widget QApplication and runs every private slot as a test.
QTEST_MAIN(DBGridEditTest)
#include "DBGridEditTest.moc"
