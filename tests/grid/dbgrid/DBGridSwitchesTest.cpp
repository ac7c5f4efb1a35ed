// The editing switches in the data-bound grid, driven through the widget:
// Enter moving on (AdvanceOnEnter) with the loop and the append
// (AdvanceInsert), Tab past the end, the Insert and Delete keys
// (AllowInsertRow, AllowDeleteRow) with every modifier and with editing on
// and off, Enter on an untouched new record, and the errors of inserting
// and deleting. Every value said to reach the file, or not to, is read back
// through a connection of its own.

#include "GridFixture.h"

#include "Exception.h"
#include "MessageBox.h"
#include "SqliteFixture.h"

#include <QApplication>
#include <QTest>

#include <sqlite3.h>

using gridtest::TableWith;
using gridtest::TGridFixture;
using gridtest::ThreeCars;

namespace {

// The stored columns over the three cars: 1 Country (ReadOnly), 2 Price,
// 3 Type (check box); records in rows 2 to 4.
constexpr int kCountry = 1;
constexpr int kPrice = 2;
constexpr int kType = 3;

// Every record's Type is joined with no separator into one string, so comparing the string before
// and after a step shows whether any check box was stored differently, without naming the records.
QString Types(const TGridFixture& f) { return QString::fromStdString(f.FileValue("SELECT group_concat(Type, '') FROM Cars")); }

} // namespace

// QtTest runs each private slot as a test; a slot ending in _data fills the table of rows that the
// slot of the same name then runs once per row, reading each column with QFETCH.
class DBGridSwitchesTest : public QObject
{
    Q_OBJECT

private slots:
    void enterMovesOn_data();
    void enterMovesOn();
    void enterInSpinAndComboEditors_data();
    void enterInSpinAndComboEditors();
    void enterPassesOverAutoIncrementAndReadOnlyFields();
    void typingThroughTheLastRowIntoNewRecords();
    void tabPastTheEndAppends_data();
    void tabPastTheEndAppends();
    void insertAndDeleteKeys_data();
    void insertAndDeleteKeys();
    void insertAndDeleteAskTheirEvents();
    void deleteTakesOnlyTheCurrentRecordOfASelection();
    void deleteOnAnEmptyTable();
    void insertAndDeleteOnATableThatCannotChange();
    void enterDropsAnUntouchedNewRecord();
    void refusedDelete_data();
    void refusedDelete();
    void refusedPostOfAnInsertedRecord();
    void editingSwitchedOffByTheProgramEndsTheEdit();
};

// Each row gives a start cell, what is typed there, Shift and AdvanceInsert, then the cell, editor
// state and grid row count expected after one Enter; e.g. "last Type appends with AdvanceInsert":
// Enter on Type of row 4, the last record, adds a record, so rows go from 5 to 6 and the cursor
// lands on Price of row 5.
void DBGridSwitchesTest::enterMovesOn_data()
{
    QTest::addColumn<int>("col");         // the cell Enter is pressed on
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("typed");   // typed first (opens the editor); empty: no editor
    QTest::addColumn<bool>("back");       // Shift+Enter
    QTest::addColumn<bool>("append");     // AdvanceInsert
    QTest::addColumn<int>("toCol");
    QTest::addColumn<int>("toRow");
    QTest::addColumn<bool>("editor");     // an editor is open afterwards
    QTest::addColumn<int>("rows");        // grid rows afterwards (5: three records)
    QTest::newRow("Price -> Type: stops on the box, no editor") << kPrice << 3 << "5" << false << false << kType << 3 << false << 5;
    QTest::newRow("Type (no editor) -> next Price, over Country") << kType << 3 << "" << false << false << kPrice << 4 << true << 5;
    QTest::newRow("last Type loops to the first Price") << kType << 4 << "" << false << false << kPrice << 2 << true << 5;
    QTest::newRow("last Type appends with AdvanceInsert") << kType << 4 << "" << false << true << kPrice << 5 << true << 6;
    QTest::newRow("last Price -> last Type, no append yet") << kPrice << 4 << "5" << false << true << kType << 4 << false << 5;
    QTest::newRow("Shift: Price -> previous Type") << kPrice << 3 << "5" << true << false << kType << 2 << false << 5;
    QTest::newRow("Shift: first Price -> last Type") << kPrice << 2 << "5" << true << true << kType << 4 << false << 5;
    QTest::newRow("Shift: Type -> Price of the row") << kType << 3 << "" << true << false << kPrice << 3 << true << 5;
    QTest::newRow("Country: nothing at all") << kCountry << 3 << "" << false << false << kCountry << 3 << false << 5;
}

void DBGridSwitchesTest::enterMovesOn()
{
    QFETCH(int, col);
    QFETCH(int, row);
    QFETCH(QString, typed);
    QFETCH(bool, back);
    QFETCH(bool, append);
    QFETCH(int, toCol);
    QFETCH(int, toRow);
    QFETCH(bool, editor);
    QFETCH(int, rows);
    TGridFixture f(ThreeCars());
    TMessageCapture messages;
    // Both switches are set before the first click, so every key in the test meets them.
    f.Grid().Navigation().AdvanceOnEnter = true;
    f.Grid().Navigation().SetAdvanceInsert(append);
    f.Click(col, row);
    if (col == kType)
        f.Click(col, row);  // the first click toggled the box: back to as stored
    // Taken after the clicks above, so the comparison at the end can only catch a box flipped by
    // Enter itself.
    const QString types = Types(f);
    if (!typed.isEmpty()) {
        f.Type(typed);
        QVERIFY(f.Grid().EditorMode());
    }
    f.Key(Qt::Key_Return, back ? Qt::ShiftModifier : Qt::NoModifier);
    QCOMPARE(f.Grid().Col(), toCol);
    QCOMPARE(f.Grid().Row(), toRow);
    QCOMPARE(f.Grid().EditorMode(), editor);
    QCOMPARE(f.Grid().RowCount(), rows);
    // A sixth row means the appended record is still being inserted; otherwise an open editor
    // means the record is in edit and no editor means browse. E.g. "Type (no editor) -> next
    // Price" expects 5 rows and an editor, hence dsEdit.
    QCOMPARE(f.Table().State(), rows == 6 ? dsInsert : (editor ? dsEdit : dsBrowse));
    // The value was kept and posted; no box was toggled on the way.
    if (!typed.isEmpty())
        QCOMPARE(f.Price(row - 1), typed.toStdString());
    QCOMPARE(Types(f), types);
    QCOMPARE(f.Count(), std::string("3"));
    // No Enter in the table may raise a message box, not even on the ReadOnly Country column.
    QVERIFY(messages.Texts().isEmpty());
}

// The editor kind travels through the test table as an int and is cast back to TEditorType in the
// handler.
void DBGridSwitchesTest::enterInSpinAndComboEditors_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("spin editor") << int(edSpinEdit);
    QTest::newRow("combo editor") << int(edComboEdit);
}

void DBGridSwitchesTest::enterInSpinAndComboEditors()
{
    // The Price column gets the kind; keys go where the user's go: to the
    // focused widget inside the editor.
    QFETCH(int, kind);
    TGridFixture f(ThreeCars());
    // Asked for every cell; only the Price column is changed, the others keep the editor the grid
    // picks.
    f.Grid().OnGetEditorType = [&](TObject*, int col, int, TEditorType& editor) {
        if (col == kPrice)
            editor = TEditorType(kind);
    };
    f.Grid().Navigation().AdvanceOnEnter = true;
    // The window must be active before keys are sent to QApplication::focusWidget(); with no
    // focused widget that call returns null and the key would reach nothing.
    f.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.Window()));
    // True only when the open editor is the grid's spin or combo editor, matching the row's kind,
    // and the focus sits inside its widget.
    const auto editorIs = [&] {
        TInplaceEditor* open = f.Grid().InplaceEditor();
        return open && (kind == edSpinEdit ? open == f.Grid().SpinEdit() : open == f.Grid().EditCombo()) &&
               open->Widget()->isAncestorOf(QApplication::focusWidget());
    };
    f.Click(kPrice, 3);
    f.Type("7");
    QVERIFY(editorIs());
    // Enter goes to the editor's inner widget rather than through the fixture, so the spin and
    // combo editors themselves must hand it on to the grid.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Grid().Col(), kType);
    QCOMPARE(f.Grid().Row(), 3);
    QCOMPARE(f.Price(2), std::string("7"));
    f.Key(Qt::Key_Return);  // on to the next record's Price, its editor open
    QCOMPARE(f.Grid().Col(), kPrice);
    QCOMPARE(f.Grid().Row(), 4);
    QVERIFY(editorIs());
    // Shift+Enter from Price of row 4 goes back to Type of row 3, and the untouched edit ends
    // without a new record.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Grid().Col(), kType);
    QCOMPARE(f.Grid().Row(), 3);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Count(), std::string("3"));
}

void DBGridSwitchesTest::enterPassesOverAutoIncrementAndReadOnlyFields()
{
    // No stored field names: one column per field. 1 ID (auto-increment),
    // 2 Name, 3 Total (read-only), 4 Sold (check box), 5 Note.
    TGridFixture f(TableWith("ID INTEGER PRIMARY KEY, Name TEXT, Total REAL GENERATED ALWAYS AS (ID * 2), "
                             "Sold BOOLEAN, Note TEXT",
                             {"1, 'a', 0, ''", "2, 'b', 1, ''"}));
    QCOMPARE(f.Grid().FieldOfColumn(1)->FieldName(), QStringLiteral("ID"));
    f.Grid().Navigation().AdvanceOnEnter = true;
    f.Click(2, 2);
    // Trace: "x" into Name (2, 2), Enter passes Total, a generated read-only column, and stops on
    // the Sold box (4, 2) with no editor; Enter opens Note (5, 2); "y" there, Enter passes ID, the
    // auto-increment column, to Name of the next record (2, 3).
    const struct {
        const char* typed;
        int col;
        int row;
        bool editor;
    } steps[] = {{"x", 4, 2, false}, {"", 5, 2, true}, {"y", 2, 3, true}};
    for (const auto& step : steps) {
        f.Type(step.typed);
        f.Key(Qt::Key_Return);
        QCOMPARE(f.Grid().Col(), step.col);
        QCOMPARE(f.Grid().Row(), step.row);
        QCOMPARE(f.Grid().EditorMode(), step.editor);
    }
    // "x0y" shows Name and Note posted and Sold untouched at 0; "b1" is the second record, whose
    // empty Note adds nothing.
    QCOMPARE(f.FileValue("SELECT group_concat(Name || Sold || Note, ',') FROM Cars"), std::string("x0y,b1"));
}

void DBGridSwitchesTest::typingThroughTheLastRowIntoNewRecords()
{
    // What a user does with AdvanceOnEnter and AdvanceInsert ticked: type a
    // value, Enter, ... through the last record into a new one.
    TGridFixture f(ThreeCars());
    f.Grid().Navigation().AdvanceOnEnter = true;
    f.Grid().Navigation().SetAdvanceInsert(true);
    f.Click(kPrice, 4);
    f.Type("41");
    f.Key(Qt::Key_Return);  // Type of the last record
    f.Key(Qt::Key_Return);  // past the end: a new record, its Price editor open
    QCOMPARE(f.Table().State(), dsInsert);
    QCOMPARE(f.Grid().Row(), 5);
    QVERIFY(f.Grid().EditorMode());
    // The new record is not in the file until something is typed into it and posted.
    QCOMPARE(f.Count(), std::string("3"));
    f.Type("42");
    f.Key(Qt::Key_Return);  // posted; on to its Type
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Count(), std::string("4"));
    // ID 3 is the last of the three cars, ID 4 the record just posted.
    QCOMPARE(f.FileValue("SELECT group_concat(Price) FROM Cars WHERE ID >= 3"), std::string("41,42"));
    QCOMPARE(f.Grid().Col(), kType);
    f.Key(Qt::Key_Return);  // another new record
    // Five rows for three records plus the posted fourth and the new fifth.
    QCOMPARE(f.Grid().RowCount(), 7);
    QVERIFY(f.Grid().EditorMode());
    f.Key(Qt::Key_Escape);  // left untouched: gone
    QCOMPARE(f.Grid().RowCount(), 6);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Count(), std::string("4"));
}

// Tab past the end appends in both cases: AdvanceInsert changes only what Enter does.
void DBGridSwitchesTest::tabPastTheEndAppends_data()
{
    QTest::addColumn<bool>("advanceInsert");
    QTest::newRow("AdvanceInsert off") << false;
    QTest::newRow("AdvanceInsert on") << true;
}

void DBGridSwitchesTest::tabPastTheEndAppends()
{
    QFETCH(bool, advanceInsert);
    TGridFixture f(ThreeCars());
    f.Grid().Navigation().SetAdvanceInsert(advanceInsert);
    f.Click(kPrice, 4);
    // The first Tab moves from Price to Type of the last record, the second goes past the end and
    // appends.
    f.Key(Qt::Key_Tab);
    f.Key(Qt::Key_Tab);
    QCOMPARE(f.Table().State(), dsInsert);
    QCOMPARE(f.Grid().Row(), 5);
    QCOMPARE(f.Grid().RowCount(), 6);
    QCOMPARE(f.Count(), std::string("3"));
    // Right moves onto Price before typing, so the value lands in Price of the new record, ID 4.
    f.Key(Qt::Key_Right);
    f.Type("17");
    // Tab out of the new record posts it.
    f.Key(Qt::Key_Tab);
    QCOMPARE(f.Count(), std::string("4"));
    QCOMPARE(f.FileValue("SELECT Price FROM Cars WHERE ID = 4"), std::string("17"));
}

// Insert acts only with no modifier; Delete acts with none, Ctrl or Shift, but not once Alt is
// held; with the switch off neither acts.
void DBGridSwitchesTest::insertAndDeleteKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("allowed");  // AllowInsertRow or AllowDeleteRow
    QTest::addColumn<QString>("effect"); // "insert", "delete" or "none"
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, alt = Qt::AltModifier;
    QTest::newRow("Insert") << int(Qt::Key_Insert) << none << true << "insert";
    QTest::newRow("Ctrl+Insert") << int(Qt::Key_Insert) << ctrl << true << "none";
    QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << shift << true << "none";
    QTest::newRow("Alt+Insert") << int(Qt::Key_Insert) << alt << true << "none";
    QTest::newRow("Insert, switch off") << int(Qt::Key_Insert) << none << false << "none";
    QTest::newRow("Delete") << int(Qt::Key_Delete) << none << true << "delete";
    QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << ctrl << true << "delete";
    QTest::newRow("Shift+Delete") << int(Qt::Key_Delete) << shift << true << "delete";
    QTest::newRow("Alt+Delete") << int(Qt::Key_Delete) << alt << true << "none";
    QTest::newRow("Ctrl+Alt+Delete") << int(Qt::Key_Delete) << (ctrl | alt) << true << "none";
    QTest::newRow("Delete, switch off") << int(Qt::Key_Delete) << none << false << "none";
}

void DBGridSwitchesTest::insertAndDeleteKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, allowed);
    QFETCH(QString, effect);
    // Each row runs twice, with a new fixture each pass, so an insert or delete of the first pass
    // never reaches the second.
    for (const bool editing : {true, false}) {
        TGridFixture f(ThreeCars());
        TMessageCapture messages;
        // Passed to QVERIFY2 so a failure says which pass it came from.
        const QByteArray name = editing ? "editing on" : "editing off";
        if (!editing)
            f.Grid().SetOptions(f.Grid().Options() - goEditing);
        f.Grid().Navigation().AllowInsertRow = allowed;
        f.Grid().Navigation().AllowDeleteRow = allowed;
        f.Click(kPrice, 3);  // Fiat
        f.Key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY2(messages.Texts().isEmpty(), name);
        QVERIFY2(!f.Grid().EditorMode(), name);
        if (effect == "insert") {
            QVERIFY2(f.Table().State() == dsInsert, name);
            QCOMPARE(f.Grid().RowCount(), 6);
            QCOMPARE(f.Grid().Row(), 3);  // the new record took Fiat's row
            QCOMPARE(f.Grid().IndicatorAt(3), TIndicatorShape::Asterisk);
            // Fiat was pushed down a row by the new record.
            QCOMPARE(f.Shown(kCountry, 4), QStringLiteral("Italy"));
            QCOMPARE(f.Count(), std::string("3"));
            // Typing into it: only with editing on. Leaving it stores what was typed.
            f.Type("9");
            f.Click(kPrice, 2);
            // With editing off the "9" never reaches the new record, so the click away finds it
            // untouched and drops it.
            QCOMPARE(f.Count(), editing ? std::string("4") : std::string("3"));
            QCOMPARE(f.Grid().RowCount(), editing ? 6 : 5);
        } else if (effect == "delete") {
            QCOMPARE(f.Table().State(), dsBrowse);
            QCOMPARE(f.Count(), std::string("2"));
            QCOMPARE(f.FileValue("SELECT COUNT(*) FROM Cars WHERE ID = 2"), std::string("0"));
            QCOMPARE(f.Grid().RowCount(), 4);
            // USA, the record after Fiat (ID 2), moved up into row 3.
            QCOMPARE(f.Shown(kCountry, 3), QStringLiteral("USA"));
        } else {
            QCOMPARE(f.Table().State(), dsBrowse);
            QCOMPARE(f.Grid().RowCount(), 5);
            QCOMPARE(f.Count(), std::string("3"));
            // Record index 1 is Fiat, still current after the ignored key.
            QCOMPARE(f.Table().RecordIndex(), 1);
        }
    }
}

void DBGridSwitchesTest::insertAndDeleteAskTheirEvents()
{
    TGridFixture f(ThreeCars());
    f.Grid().Navigation().AllowInsertRow = true;
    f.Grid().Navigation().AllowDeleteRow = true;
    QStringList events;
    bool answer = false;
    // Each handler logs the row and the value can arrives with, then replaces it with answer;
    // while answer is false both keys are refused and nothing changes.
    f.Grid().OnCanInsertRow = [&](TObject* sender, int row, bool& can) {
        QCOMPARE(sender, static_cast<TObject*>(&f.Grid()));
        events << QStringLiteral("insert %1 %2").arg(row).arg(can);
        can = answer;
    };
    f.Grid().OnCanDeleteRow = [&](TObject*, int row, bool& can) {
        events << QStringLiteral("delete %1 %2").arg(row).arg(can);
        can = answer;
    };
    f.Click(kPrice, 3);
    f.Key(Qt::Key_Insert);
    f.Key(Qt::Key_Delete);
    // Both handlers ran once, for row 3, and can arrived as true because both switches are on.
    QCOMPARE(events, (QStringList{"insert 3 1", "delete 3 1"}));
    QCOMPARE(f.Grid().RowCount(), 5);
    QCOMPARE(f.Count(), std::string("3"));
    // Answered yes, with the new row placed after the current one.
    answer = true;
    // With pInsertAfter the new record goes after Fiat, so Fiat stays in row 3 and USA moves down
    // to row 5.
    f.Grid().Navigation().InsertPosition = pInsertAfter;
    f.Key(Qt::Key_Insert);
    QCOMPARE(f.Grid().Row(), 4);
    QCOMPARE(f.Shown(kCountry, 3), QStringLiteral("Italy"));
    QCOMPARE(f.Shown(kCountry, 5), QStringLiteral("USA"));
    // Escape drops the untouched new record; the delete below is allowed because answer is now
    // true.
    f.Key(Qt::Key_Escape);
    f.Click(kPrice, 3);
    f.Key(Qt::Key_Delete);
    QCOMPARE(f.Count(), std::string("2"));
}

void DBGridSwitchesTest::deleteTakesOnlyTheCurrentRecordOfASelection()
{
    TGridFixture f(ThreeCars());
    f.Grid().Navigation().AllowDeleteRow = true;
    f.Click(kPrice, 2);
    // Shift+click stretches the selection from Price of row 2 to Type of row 3.
    f.Click(kType, 3, Qt::ShiftModifier);  // a block over Audi and Fiat; Fiat current
    QCOMPARE(f.Grid().Selection(), (TGridRect{kPrice, 2, kType, 3}));
    TMessageCapture messages;
    f.Key(Qt::Key_Delete);
    QVERIFY(messages.Texts().isEmpty());  // no question
    // Only Fiat, ID 2, is gone; Audi, also inside the selection, stays.
    QCOMPARE(f.FileValue("SELECT group_concat(ID) FROM Cars"), std::string("1,3"));
    QCOMPARE(f.Grid().RowCount(), 4);
}

void DBGridSwitchesTest::deleteOnAnEmptyTable()
{
    TGridFixture f(TableWith("Country TEXT, Price REAL, Type TEXT"));
    TMessageCapture messages;
    f.Grid().Navigation().AllowDeleteRow = true;
    f.Click(kPrice, 2);
    f.Key(Qt::Key_Delete);
    QVERIFY(messages.Texts().isEmpty());
    QCOMPARE(f.Table().State(), dsBrowse);
    // An empty table still shows three grid rows; the insert below keeps that count, so the first
    // record takes the blank row rather than adding one.
    QCOMPARE(f.Grid().RowCount(), 3);
    QCOMPARE(f.Count(), std::string("0"));
    // Insert on the empty table: the first record.
    f.Grid().Navigation().AllowInsertRow = true;
    f.Key(Qt::Key_Insert);
    QCOMPARE(f.Table().State(), dsInsert);
    QCOMPARE(f.Grid().RowCount(), 3);
    f.Type("8");
    f.Key(Qt::Key_Return);
    // Price is REAL, so SQLite turns the stored 8 into the text 8.0.
    QCOMPARE(f.FileValue("SELECT COUNT(*) || '|' || Price FROM Cars"), std::string("1|8.0"));
}

void DBGridSwitchesTest::insertAndDeleteOnATableThatCannotChange()
{
    // Two tables that cannot change: one open but forced read-only, one never opened.
    for (const bool closed : {false, true}) {
        TGridFixture f(ThreeCars(), !closed);
        f.Table().forceReadOnly = !closed;
        TMessageCapture messages;
        f.Grid().Navigation().AllowInsertRow = true;
        f.Grid().Navigation().AllowDeleteRow = true;
        // The grid gets the focus without a click, so the keys reach it even when the table is
        // closed.
        f.Grid().setFocus();
        f.Key(Qt::Key_Insert);
        f.Key(Qt::Key_Delete);
        QVERIFY(messages.Texts().isEmpty());
        // The closed table must not be opened by the keys.
        QCOMPARE(f.Table().State(), closed ? dsInactive : dsBrowse);
        QCOMPARE(f.Count(), std::string("3"));
    }
}

void DBGridSwitchesTest::enterDropsAnUntouchedNewRecord()
{
    TGridFixture f(ThreeCars());
    f.Grid().Navigation().AllowInsertRow = true;
    f.Click(kPrice, 3);
    f.Key(Qt::Key_Insert);
    QCOMPARE(f.Grid().RowCount(), 6);
    f.Key(Qt::Key_Return);
    QCOMPARE(f.Table().State(), dsBrowse);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Grid().RowCount(), 5);
    QCOMPARE(f.Grid().Row(), 3);
    QCOMPARE(f.Table().FieldByName("Brand")->AsString(), QStringLiteral("Fiat"));
    QCOMPARE(f.Count(), std::string("3"));

    // Enter, Enter, Enter on the blank row of an empty table: the editor
    // opens (a new record), closes untouched, and the record goes.
    TGridFixture empty(TableWith("Country TEXT, Price REAL, Type TEXT"));
    empty.Click(kPrice, 2);
    // On the blank row of an empty table the first Enter starts a new record and opens its editor.
    empty.Key(Qt::Key_Return);
    QVERIFY(empty.Grid().EditorMode());
    // The second Enter closes the editor but leaves the record being inserted.
    empty.Key(Qt::Key_Return);
    QCOMPARE(empty.Table().State(), dsInsert);
    // The third Enter, on the untouched new record, drops it.
    empty.Key(Qt::Key_Return);
    QCOMPARE(empty.Table().State(), dsBrowse);
    QVERIFY(!empty.Grid().EditorMode());
    QCOMPARE(empty.Table().RecordCount(), 0);
    QCOMPARE(empty.Count(), std::string("0"));
}

void DBGridSwitchesTest::refusedDelete_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("message");  // a part of the text shown
    QTest::addColumn<std::string>("ids");  // left in the file
    QTest::addColumn<int>("rows");         // grid rows afterwards
    // The trigger's RAISE text is what the message box must show.
    QTest::newRow("a trigger refuses") << "trigger" << "kept for audit" << std::string("1,2,3") << 5;
    QTest::newRow("the file is locked") << "locked" << "locked" << std::string("1,2,3") << 5;
    // When the row is already gone from the file, the grid drops it too, leaving four rows.
    QTest::newRow("another program deleted it") << "gone" << kRowConflictMessage << std::string("1,3") << 4;
}

namespace {

// Holds the file's write lock while it lives, as another program in the
// middle of a write does.
struct TWriteLock {
    sqlite3* db = nullptr;
    // BEGIN IMMEDIATE takes SQLite's reserved lock, so other connections can still read the file
    // but cannot write until this transaction ends.
    explicit TWriteLock(const std::string& path)
    {
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    }
    // Rolling back ends the transaction and frees the lock before the connection closes.
    ~TWriteLock()
    {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
};

} // namespace

void DBGridSwitchesTest::refusedDelete()
{
    QFETCH(QString, cause);
    QFETCH(QString, message);
    QFETCH(std::string, ids);
    QFETCH(int, rows);
    std::vector<std::string> table = ThreeCars();
    if (cause == "trigger")
        table.push_back("CREATE TRIGGER keep BEFORE DELETE ON Cars BEGIN SELECT RAISE(ABORT, 'kept for audit'); END");
    TGridFixture f(table);
    TMessageCapture messages;
    f.Grid().Navigation().AllowDeleteRow = true;
    f.Click(kPrice, 3);
    if (cause == "gone")
        fixture::Execute(f.Path(), "DELETE FROM Cars WHERE ID = 2");
    {
        // The lock lives only inside this block, taken just for the Delete key and released before
        // the file is read back.
        std::unique_ptr<TWriteLock> lock;
        if (cause == "locked")
            lock = std::make_unique<TWriteLock>(f.Path());
        f.Key(Qt::Key_Delete);
    }
    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY2(messages.Texts().first().contains(message), qPrintable(messages.Texts().first()));
    QCOMPARE(messages.Requests().front().type, mtError);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.FileValue("SELECT group_concat(ID) FROM Cars"), ids);
    QCOMPARE(f.Grid().RowCount(), rows);
    // Two grid rows hold no record, so RecordCount is the row count minus two: 5 rows for 3
    // records.
    QCOMPARE(f.Table().RecordCount(), rows - 2);
}

void DBGridSwitchesTest::refusedPostOfAnInsertedRecord()
{
    TGridFixture f(ThreeCars());
    TMessageCapture messages;
    f.Grid().Navigation().AllowInsertRow = true;
    f.Click(kPrice, 3);
    f.Key(Qt::Key_Insert);
    f.Type("2000000");  // the file's CHECK allows less than 1000000
    f.Key(Qt::Key_Return);
    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY2(messages.Texts().first().contains("1000000"), qPrintable(messages.Texts().first()));
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Grid().RowCount(), 5);
    QCOMPARE(f.Count(), std::string("3"));
    QCOMPARE(f.FileValue("SELECT COUNT(*) FROM Cars WHERE Price >= 1000000"), std::string("0"));
}

void DBGridSwitchesTest::editingSwitchedOffByTheProgramEndsTheEdit()
{
    // Without a click elsewhere: the edit still ends with its value kept.
    TGridFixture f(ThreeCars());
    f.Click(kPrice, 3);
    f.Type("31");
    // Switching goEditing off while the editor is open must post the typed value and close the
    // editor, with no move of the cursor.
    f.Grid().SetOptions(f.Grid().Options() - goEditing);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Price(2), std::string("31"));
    // Typing after the switch must not open an editor again.
    f.Type("4");
    QVERIFY(!f.Grid().EditorMode());
}

// QTEST_MAIN makes a main that creates the application and runs every slot; the moc include is
// needed because the Q_OBJECT class is declared in this file.
QTEST_MAIN(DBGridSwitchesTest)
#include "DBGridSwitchesTest.moc"
