// The editor kinds through the widget: when OnGetEditorType, OnBeforeEdit
// and OnGetEditorProp are raised and when not, the key filters as the user
// meets them (beeps counted through the toolkit layer's Beep()), the spin
// editor, the combo editor, the date and time editors, how every editor
// covers its cell, and that an editor left unchanged keeps the stored value.
// Every value said to reach the file is read back through a connection of
// its own.

#include "GridFixture.h"

#include "Beep.h"
#include "ComboInplaceEditor.h"
#include "DateTimeInplaceEditor.h"
#include "MessageBox.h"
#include "SpinInplaceEditor.h"
#include "SqliteFixture.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <map>

using gridtest::TableWith;
using gridtest::TGridFixture;

namespace {

// A table of every kind of column, shown as automatic columns (none of the
// stored field names is there), so that column c shows the c-th field:
//   1 ID (auto-increment), 2 Brand, 3 Twice (generated: a read-only field),
//   4 HP INTEGER, 5 Big BIGINT, 6 Weight REAL, 7 Made DATE, 8 Flag BOOLEAN,
//   9 Tag VARCHAR(3)
std::vector<std::string> AllKinds()
{
    return TableWith("ID INTEGER PRIMARY KEY, Brand TEXT, Twice INTEGER GENERATED ALWAYS AS (HP * 2), HP INTEGER, "
                     "Big BIGINT, Weight REAL, Made DATE, Flag BOOLEAN, Tag VARCHAR(3)",
                     {"1, 'Audi', 150, 5000000000, 12.5, '2024-02-29', 1, 'abc'",
                      "2, 'Fiat', 70, -4, 3.25, NULL, 0, NULL"});
}

// The grid of AllKinds in an active window, with handlers that log every
// event, answer OnGetEditorType from `kinds` (by column; other columns keep
// the preset) and, as the window does at position 8, rebuild the combo's
// list at position 2.
struct TRig {
    TGridFixture f;
    QStringList events;
    std::map<int, TEditorType> kinds;
    bool allow = true;

    explicit TRig(const std::vector<std::string>& statements = AllKinds()) : f(statements)
    {
        f.Grid().OnGetEditorType = [this](TObject*, int col, int row, TEditorType& kind) {
            events << QStringLiteral("type %1,%2,%3").arg(col).arg(row).arg(int(kind));
            if (kinds.count(col))
                kind = kinds[col];
        };
        f.Grid().OnBeforeEdit = [this](TObject*, int row, int col, bool& allowEdit) {
            events << QStringLiteral("before %1,%2").arg(col).arg(row);
            allowEdit = allow;
        };
        f.Window().activateWindow();
        if (!QTest::qWaitForWindowActive(&f.Window()))
            qWarning("the test window did not become active");
        f.Grid().setFocus();
        f.Grid().OnGetEditorProp = [this](TObject*, int col, int row, TEditLink*) {
            events << QStringLiteral("prop %1,%2 %3").arg(col).arg(row).arg(f.Table().State() == dsEdit ? "edit" : "browse");
            if (col == 2) {
                f.Grid().EditCombo()->Items.clear();
                f.Grid().EditCombo()->Items << QStringLiteral("Germany") << QStringLiteral("France");
            }
        };
    }
    TDBDataGrid& Grid() { return f.Grid(); }
    QString Text() const
    {
        TInplaceEditor* editor = const_cast<TRig*>(this)->f.Grid().InplaceEditor();
        if (auto* combo = qobject_cast<QComboBox*>(editor->Widget()))
            return combo->currentText();
        return static_cast<QLineEdit*>(editor->Widget())->text();
    }
    std::string File(const std::string& column, int id) const
    {
        return f.FileValue("SELECT " + column + " FROM Cars WHERE ID = " + std::to_string(id));
    }
    // Makes (col, 2 + record) current and opens its editor with Enter.
    void Open(int col, int record = 0)
    {
        f.Click(col, 2 + record);
        f.Key(Qt::Key_Return);
    }
};

} // namespace

class DBGridEditorTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void eventsOnlyForEditableCells_data();
    void eventsOnlyForEditableCells();
    void binaryObjectSaysWhyItTakesNoText();
    void beforeEditCanRefuse();
    void digitsOnlyBeepsAndPastesUnfiltered();
    void floatDropsSilentlyInACommaLocale();
    void spinKeysStayInTheEditor();
    void spinLimitsAndClamping();
    void spinEscTabAndRefusedKeys();
    void spinLeftUnchangedKeepsTheStoredValue_data();
    void spinLeftUnchangedKeepsTheStoredValue();
    void comboListAndKeys();
    void comboEscWritesNothing();
    void comboItemsComeFromTheColumnFirst();
    void dateEditorWritesIsoAndKeepsUnchangedValues();
    void dateEditorCalendar();
    void dateEditorEmptyAndForeignValues();
    void timeEditorWritesThroughTheField();
    void everyEditorCoversItsCell_data();
    void everyEditorCoversItsCell();
};

// ---------------------------------------------------------------- events

void DBGridEditorTest::eventsOnlyForEditableCells_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QStringList>("expected");
    // What typing or Backspace on the cell tells the user, when it opens no
    // editor because the data says no (empty: nothing is told).
    QTest::addColumn<QString>("told");
    // Text kinds are adjusted once the editor holds its text; spin and combo
    // before. The record is in edit state by then in every case.
    QTest::newRow("text field") << 2 << "" << QStringList{"type 2,2,0", "before 2,2", "prop 2,2 edit"} << "";
    QTest::newRow("whole numbers") << 4 << "" << QStringList{"type 4,2,11", "before 4,2", "prop 4,2 edit"} << "";
    QTest::newRow("float") << 6 << "" << QStringList{"type 6,2,13", "before 6,2", "prop 6,2 edit"} << "";
    QTest::newRow("date") << 7 << "" << QStringList{"type 7,2,6", "before 7,2", "prop 7,2 edit"} << "";
    QTest::newRow("answered spin") << 5 << "spin" << QStringList{"type 5,2,11", "before 5,2", "prop 5,2 edit"} << "";
    QTest::newRow("auto-increment") << 1 << "" << QStringList{}
                                    << "Field 'ID' cannot be modified. The database numbers its records itself.";
    QTest::newRow("read-only field") << 3 << "" << QStringList{}
                                     << "Field 'Twice' cannot be modified. The database computes its value (a "
                                        "generated column).";
    QTest::newRow("check box (boolean field)") << 8 << "" << QStringList{} << "";
    QTest::newRow("ReadOnly column") << 2 << "readonly column" << QStringList{} << "";
    QTest::newRow("table cannot be modified") << 2 << "readonly table" << QStringList{}
                                              << "Cannot modify a read-only dataset";
    QTest::newRow("goEditing off") << 2 << "editing off" << QStringList{} << "";
    QTest::newRow("window answers edNone") << 2 << "none" << QStringList{"type 2,2,0"} << "";
}

void DBGridEditorTest::eventsOnlyForEditableCells()
{
    QFETCH(int, col);
    QFETCH(QString, setup);
    QFETCH(QStringList, expected);
    QFETCH(QString, told);
    TRig rig;
    if (setup == "spin")
        rig.kinds[col] = edSpinEdit;
    else if (setup == "none")
        rig.kinds[col] = edNone;
    else if (setup == "readonly column")
        rig.Grid().Columns()[col]->ReadOnly = true;
    else if (setup == "readonly table")
        rig.f.Table().forceReadOnly = true;
    else if (setup == "editing off")
        rig.Grid().SetOptions(rig.Grid().Options() - goEditing);
    // Every way of asking for an editor: Enter, a character, Backspace.
    rig.f.Click(col, 2);
    for (int way = 0; way < 3; ++way) {
        rig.events.clear();
        TMessageCapture boxes;
        if (way == 0)
            rig.f.Key(Qt::Key_Return);
        else if (way == 1)
            rig.f.Type(QStringLiteral("7"));
        else
            rig.f.Key(Qt::Key_Backspace);
        QCOMPARE(rig.events, expected);
        QCOMPARE(rig.Grid().EditorMode(), expected.size() == 3);
        QCOMPARE(rig.f.Table().State(), expected.size() == 3 ? dsEdit : dsBrowse);
        // Enter only moves on; a character or Backspace is an attempt to
        // change the value, and a refused one says why.
        QStringList shown;
        for (const TMessageRequest& request : boxes.Requests())
            shown << request.text;
        QCOMPARE(shown, way == 0 || told.isEmpty() ? QStringList{} : QStringList{told});
        if (rig.Grid().EditorMode())
            rig.f.Key(Qt::Key_Escape);
    }
}

// A picture or other binary object (an Access OLE value, a BLOB) opens no
// text editor: typing or Backspace on it tells why; Enter only moves on, and
// the record stays unchanged in browse state.
void DBGridEditorTest::binaryObjectSaysWhyItTakesNoText()
{
    TRig rig(TableWith("ID INTEGER PRIMARY KEY, Photo BLOB, Brand TEXT", {"1, x'00ff', 'Audi'"}));
    rig.f.Click(2, 2);
    for (int way = 0; way < 3; ++way) {
        TMessageCapture boxes;
        if (way == 0)
            rig.f.Key(Qt::Key_Return);
        else if (way == 1)
            rig.f.Type(QStringLiteral("7"));
        else
            rig.f.Key(Qt::Key_Backspace);
        QStringList shown;
        for (const TMessageRequest& request : boxes.Requests())
            shown << request.text;
        QCOMPARE(shown, way == 0 ? QStringList{}
                                 : QStringList{"Field 'Photo' holds a picture or other binary object, which cannot be "
                                               "typed as text."});
        QVERIFY(!rig.Grid().EditorMode());
        QCOMPARE(rig.f.Table().State(), dsBrowse);
        rig.f.Click(2, 2);
    }
}

void DBGridEditorTest::beforeEditCanRefuse()
{
    TRig rig;
    rig.allow = false;
    rig.Open(2);
    QCOMPARE(rig.events, (QStringList{"type 2,2,0", "before 2,2"}));
    QVERIFY(!rig.Grid().EditorMode());
    QCOMPARE(rig.f.Table().State(), dsBrowse);

    // After a column drag the events name the new position.
    rig.allow = true;
    rig.events.clear();
    rig.Grid().MoveColumn(2, 6);
    rig.Open(6);
    QCOMPARE(rig.events.value(0), QStringLiteral("type 6,2,0"));
    QCOMPARE(rig.Text(), QStringLiteral("Audi"));
}

// ---------------------------------------------------------------- key filters

void DBGridEditorTest::digitsOnlyBeepsAndPastesUnfiltered()
{
    TRig rig;
    rig.kinds[2] = edPositiveNumeric;
    rig.f.Click(2, 2);
    const int beeps = BeepCount();
    rig.f.Type(QStringLiteral("a"));  // opens the editor; the letter is refused
    QVERIFY(rig.Grid().EditorMode());
    QCOMPARE(BeepCount(), beeps + 1);
    QCOMPARE(rig.Text(), QStringLiteral("Audi"));
    rig.f.Key(Qt::Key_End);
    rig.f.Type(QStringLiteral("4-x2"));
    QCOMPARE(BeepCount(), beeps + 3);
    QCOMPARE(rig.Text(), QStringLiteral("Audi42"));
    rig.f.Paste(QStringLiteral("VW 1"));  // Ctrl+A, Ctrl+V: not filtered, no beep
    QCOMPARE(BeepCount(), beeps + 3);
    QCOMPARE(rig.Text(), QStringLiteral("VW 1"));
    rig.f.Key(Qt::Key_Return);
    QCOMPARE(rig.File("Brand", 1), std::string("VW 1"));
}

void DBGridEditorTest::floatDropsSilentlyInACommaLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TRig rig;
    rig.f.Click(6, 2);
    const int beeps = BeepCount();
    rig.f.Type(QStringLiteral("3"));
    // The keypad's decimal key types "." here, which is not the separator.
    QTest::keyClick(rig.Grid().InplaceEditor()->Widget(), Qt::Key_Period, Qt::KeypadModifier);
    rig.f.Type(QStringLiteral("x,7,-"));
    QCOMPARE(rig.Text(), QStringLiteral("3,7"));
    rig.f.Key(Qt::Key_Home);
    rig.f.Type(QStringLiteral("-"));
    QCOMPARE(rig.Text(), QStringLiteral("-3,7"));
    QCOMPARE(BeepCount(), beeps + 1);  // only the misplaced "-"
    rig.f.Key(Qt::Key_Return);
    QCOMPARE(rig.File("Weight", 1), std::string("-3.7"));
}

// ---------------------------------------------------------------- spin editor

void DBGridEditorTest::spinKeysStayInTheEditor()
{
    TRig rig;
    rig.kinds[5] = edSpinEdit;
    rig.Open(5);
    QVERIFY(dynamic_cast<TSpinInplaceEditor*>(rig.Grid().InplaceEditor()));
    QCOMPARE(rig.Text(), QStringLiteral("5000000000"));  // 64-bit
    rig.f.Key(Qt::Key_Up);
    rig.f.Key(Qt::Key_PageUp);
    rig.f.Key(Qt::Key_Up);
    rig.f.Key(Qt::Key_Down);
    QCOMPARE(rig.Text(), QStringLiteral("5000000002"));
    rig.f.Key(Qt::Key_PageDown);
    QCOMPARE(rig.Text(), QStringLiteral("5000000001"));
    QCOMPARE(rig.Grid().Row(), 2);
    QVERIFY(rig.Grid().EditorMode());
    rig.f.Key(Qt::Key_Return);
    QCOMPARE(rig.File("Big", 1), std::string("5000000001"));

    // An empty text counts as 0: Up makes it 1.
    rig.Open(5, 1);
    QCOMPARE(rig.Text(), QStringLiteral("-4"));
    rig.f.Key(Qt::Key_Backspace);
    QCOMPARE(rig.Text(), QString());
    rig.f.Key(Qt::Key_Up);
    QCOMPARE(rig.Text(), QStringLiteral("1"));
    rig.f.Key(Qt::Key_Return);
    QCOMPARE(rig.File("Big", 2), std::string("1"));
}

void DBGridEditorTest::spinLimitsAndClamping()
{
    TRig rig;
    rig.kinds[4] = edSpinEdit;
    TDBGridColumnItem* item = rig.Grid().Columns()[4];
    item->SpinMin = 0;
    item->SpinMax = 100;
    item->SpinStep = 30;
    // Opening does not clamp; the first step does.
    rig.Open(4);
    QCOMPARE(rig.Text(), QStringLiteral("150"));
    rig.f.Key(Qt::Key_Down);
    QCOMPARE(rig.Text(), QStringLiteral("100"));
    rig.f.Key(Qt::Key_Down);
    QCOMPARE(rig.Text(), QStringLiteral("70"));
    rig.f.Key(Qt::Key_Return);
    QCOMPARE(rig.File("HP", 1), std::string("70"));

    // A typed value is held within the limits when it is taken.
    rig.Open(4);
    rig.f.Type(QStringLiteral("-5"));
    rig.f.Key(Qt::Key_Return);
    QCOMPARE(rig.File("HP", 1), std::string("0"));
    rig.Open(4);
    rig.f.Type(QStringLiteral("999"));
    rig.f.Key(Qt::Key_Tab);
    QCOMPARE(rig.File("HP", 1), std::string("100"));
    QCOMPARE(rig.Grid().Col(), 5);

    // A text that is not a whole number steps from the minimum.
    item->SpinMin = 10;
    rig.Open(4);
    rig.f.Type(QStringLiteral("-"));
    rig.f.Key(Qt::Key_Up);
    QCOMPARE(rig.Text(), QStringLiteral("40"));
    rig.f.Key(Qt::Key_Escape);
    QCOMPARE(rig.File("HP", 1), std::string("100"));
}

void DBGridEditorTest::spinEscTabAndRefusedKeys()
{
    TRig rig;
    rig.kinds[4] = edSpinEdit;
    rig.Open(4);
    const int beeps = BeepCount();
    rig.f.Key(Qt::Key_Up);
    rig.f.Type(QStringLiteral("a.,"));
    QApplication::clipboard()->setText(QStringLiteral("77"));
    rig.f.Key(Qt::Key_V, Qt::ControlModifier);  // takes nothing from the clipboard
    QCOMPARE(BeepCount(), beeps + 4);
    QCOMPARE(rig.Text(), QStringLiteral("151"));
    rig.f.Key(Qt::Key_Escape);
    QVERIFY(!rig.Grid().EditorMode());
    QCOMPARE(rig.f.Table().State(), dsBrowse);
    QCOMPARE(rig.File("HP", 1), std::string("150"));
    QCOMPARE(rig.Grid().Col(), 4);

    rig.Open(4);
    rig.f.Key(Qt::Key_Up);
    rig.f.Key(Qt::Key_Tab);
    QCOMPARE(rig.File("HP", 1), std::string("151"));
    QCOMPARE(rig.Grid().Col(), 5);
    QVERIFY(!rig.Grid().EditorMode());
}

void DBGridEditorTest::spinLeftUnchangedKeepsTheStoredValue_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<std::string>("stored");
    // Regression: opening a spin editor on 12.5 showed 12 and wrote 12 back
    // when the cell was left untouched.
    QTest::newRow("Enter, untouched") << "enter" << std::string("12.5");
    QTest::newRow("Tab, untouched") << "tab" << std::string("12.5");
    QTest::newRow("click elsewhere, untouched") << "click" << std::string("12.5");
    // Once the user steps or types, the whole number shown is written.
    QTest::newRow("stepped up and down") << "stepped" << std::string("12.0");
    QTest::newRow("typed") << "typed" << std::string("8.0");
}

void DBGridEditorTest::spinLeftUnchangedKeepsTheStoredValue()
{
    QFETCH(QString, how);
    QFETCH(std::string, stored);
    TRig rig;
    rig.kinds[6] = edSpinEdit;
    rig.Open(6);
    QCOMPARE(rig.Text(), QStringLiteral("12"));
    if (how == "enter") {
        rig.f.Key(Qt::Key_Return);
    } else if (how == "tab") {
        rig.f.Key(Qt::Key_Tab);
    } else if (how == "click") {
        rig.f.Click(2, 3);
    } else if (how == "stepped") {
        rig.f.Key(Qt::Key_Up);
        rig.f.Key(Qt::Key_Down);
        rig.f.Key(Qt::Key_Return);
    } else {
        rig.f.Type(QStringLiteral("8"));
        rig.f.Key(Qt::Key_Return);
    }
    QVERIFY(!rig.Grid().EditorMode());
    QCOMPARE(rig.f.Table().State(), dsBrowse);
    QCOMPARE(rig.File("Weight", 1), stored);
}

// ---------------------------------------------------------------- combo editor

void DBGridEditorTest::comboListAndKeys()
{
    TRig rig;
    rig.kinds[2] = edComboEdit;
    rig.Open(2);
    auto* combo = qobject_cast<QComboBox*>(rig.Grid().InplaceEditor()->Widget());
    QVERIFY(combo);
    TComboInplaceEditor* editor = rig.Grid().EditCombo();
    QCOMPARE(rig.Grid().InplaceEditor(), static_cast<TInplaceEditor*>(editor));
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->maxVisibleItems(), 8);
    QCOMPARE(combo->currentText(), QStringLiteral("Audi"));  // not in the list, shown all the same
    QVERIFY(!editor->ListOpen());

    // Alt+Down opens the list; Up and Down then move in it.
    rig.f.Key(Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(editor->ListOpen());
    QVERIFY(rig.Grid().EditorMode());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!editor->ListOpen());
    QVERIFY(rig.Grid().EditorMode());
    QCOMPARE(rig.Grid().Row(), 2);
    const QString chosen = rig.Text();
    QVERIFY(chosen == QStringLiteral("Germany") || chosen == QStringLiteral("France"));

    // List closed: Down takes the text and moves one row.
    rig.f.Key(Qt::Key_Down);
    QVERIFY(!rig.Grid().EditorMode());
    QCOMPARE(rig.Grid().Row(), 3);
    QCOMPARE(rig.File("Brand", 1), chosen.toStdString());

    // A typed text that is not in the list is taken unchanged by Enter; Up
    // takes the text and moves up.
    rig.f.Type(QStringLiteral("Spain"));
    rig.f.Key(Qt::Key_Return);
    QCOMPARE(rig.File("Brand", 2), std::string("Spain"));
    rig.f.Type(QStringLiteral("G"));
    QCOMPARE(rig.Text(), QStringLiteral("G"));  // no completion
    rig.f.Key(Qt::Key_Up);
    QCOMPARE(rig.Grid().Row(), 2);
    QCOMPARE(rig.File("Brand", 2), std::string("G"));
    QCOMPARE(combo->count(), 2);  // typed texts never join the list

    // Without ComboGetUpDown the combo keeps Up and Down: they pick entries.
    rig.Grid().Navigation().ComboGetUpDown = false;
    rig.Open(2, 1);  // "G", not in the list
    rig.f.Key(Qt::Key_Down);
    QVERIFY(rig.Grid().EditorMode());
    QCOMPARE(rig.Grid().Row(), 3);
    QCOMPARE(rig.Text(), QStringLiteral("Germany"));
    rig.f.Key(Qt::Key_Down);
    QCOMPARE(rig.Text(), QStringLiteral("France"));
}

void DBGridEditorTest::comboEscWritesNothing()
{
    TRig rig;
    rig.kinds[2] = edComboEdit;
    rig.f.Click(2, 2);
    rig.f.Type(QStringLiteral("Franc"));
    rig.f.Key(Qt::Key_Escape);
    QVERIFY(!rig.Grid().EditorMode());
    QCOMPARE(rig.f.Table().State(), dsBrowse);
    QCOMPARE(rig.File("Brand", 1), std::string("Audi"));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(&rig.Grid()));

    // Esc puts back the old text and selects its entry when it has one.
    rig.Open(2);
    rig.f.Type(QStringLiteral("France"));
    rig.f.Key(Qt::Key_Return);
    rig.Open(2);
    rig.f.Type(QStringLiteral("Italy"));
    TComboInplaceEditor* editor = rig.Grid().EditCombo();
    rig.f.Key(Qt::Key_Escape);
    QCOMPARE(editor->Combo()->currentText(), QStringLiteral("France"));
    QCOMPARE(editor->Combo()->currentIndex(), 1);
    QCOMPARE(rig.File("Brand", 1), std::string("France"));
}

void DBGridEditorTest::comboItemsComeFromTheColumnFirst()
{
    TRig rig;
    rig.kinds[9] = edComboEdit;  // the handler leaves column 9's list alone
    rig.Grid().Columns()[9]->ComboItems = QStringList{"xs", "s", "m"};
    rig.Open(9);
    QCOMPARE(rig.Grid().EditCombo()->Combo()->count(), 3);
    // The combo's length is unlimited, whatever the field's size.
    rig.f.Type(QStringLiteral("abcdef"));
    QCOMPARE(rig.Text(), QStringLiteral("abcdef"));
    rig.f.Key(Qt::Key_Escape);
    rig.Grid().Columns()[9]->ComboItems.clear();
    rig.Open(9);
    QCOMPARE(rig.Grid().EditCombo()->Combo()->count(), 0);
}

// ---------------------------------------------------------------- date and time editors

void DBGridEditorTest::dateEditorWritesIsoAndKeepsUnchangedValues()
{
    // A locale whose short date has a two-digit year: the editor still shows
    // and writes all four digits.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TRig rig;
    rig.Open(7);
    QVERIFY(dynamic_cast<TDateTimeInplaceEditor*>(rig.Grid().InplaceEditor()));
    QCOMPARE(rig.Text(), QStringLiteral("2024-02-29"));
    rig.f.Key(Qt::Key_Return);  // unchanged
    QCOMPARE(rig.File("Made", 1), std::string("2024-02-29"));

    // A date stored with a zero time of day opens as its date and, left
    // unchanged, keeps the stored text exactly.
    rig.f.Click(2, 3);
    fixture::Execute(rig.f.Path(), "UPDATE Cars SET Made = '2024-02-29 00:00:00' WHERE ID = 1");
    rig.f.Table().Refresh();
    rig.Open(7);
    QVERIFY(dynamic_cast<TDateTimeInplaceEditor*>(rig.Grid().InplaceEditor()));
    QCOMPARE(rig.Text(), QStringLiteral("2024-02-29"));
    rig.f.Key(Qt::Key_Tab);
    QCOMPARE(rig.File("Made", 1), std::string("2024-02-29 00:00:00"));

    rig.Open(7);
    rig.f.Type(QStringLiteral("19991231"));
    QCOMPARE(rig.Text(), QStringLiteral("1999-12-31"));
    rig.f.Key(Qt::Key_Return);
    QCOMPARE(rig.File("Made", 1), std::string("1999-12-31"));
    QCOMPARE(rig.f.Shown(7, 2), QStringLiteral("1999-12-31"));
}

void DBGridEditorTest::dateEditorCalendar()
{
    TRig rig;
    rig.f.Window().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.f.Window()));
    rig.Open(7);
    auto* editor = dynamic_cast<TDateTimeInplaceEditor*>(rig.Grid().InplaceEditor());
    QVERIFY(editor);
    rig.f.Key(Qt::Key_Down, Qt::AltModifier);
    QTRY_VERIFY(editor->CalendarOpen());
    QCOMPARE(editor->Calendar()->selectedDate(), QDate(2024, 2, 29));
    QVERIFY(rig.Grid().EditorMode());  // the popup keeps the edit open
    editor->Calendar()->setSelectedDate(QDate(2031, 7, 4));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!editor->CalendarOpen());
    QCOMPARE(rig.Text(), QStringLiteral("2031-07-04"));
    rig.f.Key(Qt::Key_Return);
    QCOMPARE(rig.File("Made", 1), std::string("2031-07-04"));
}

void DBGridEditorTest::dateEditorEmptyAndForeignValues()
{
    TRig rig;
    // Empty opens empty and, left so, stays empty.
    rig.Open(7, 1);
    QVERIFY(dynamic_cast<TDateTimeInplaceEditor*>(rig.Grid().InplaceEditor()));
    QCOMPARE(rig.Grid().InplaceEditor()->Text(), QString());
    rig.f.Key(Qt::Key_Return);
    QCOMPARE(rig.File("Made", 2), std::string("<null>"));
    // Typed and cleared again: still empty.
    rig.Open(7, 1);
    rig.f.Type(QStringLiteral("20"));
    rig.f.Key(Qt::Key_A, Qt::ControlModifier);
    rig.f.Key(Qt::Key_Backspace);
    QCOMPARE(rig.Grid().InplaceEditor()->Text(), QString());
    rig.f.Key(Qt::Key_Return);
    QCOMPARE(rig.File("Made", 2), std::string("<null>"));

    // A text another program wrote into the DATE column opens in the plain
    // text editor and, untouched, stays as it was.
    rig.f.Click(2, 2);
    fixture::Execute(rig.f.Path(), "UPDATE Cars SET Made = 'next week' WHERE ID = 1");
    rig.f.Table().Refresh();
    rig.Open(7);
    QVERIFY(dynamic_cast<TTextInplaceEditor*>(rig.Grid().InplaceEditor()));
    QCOMPARE(rig.Text(), QStringLiteral("next week"));
    rig.f.Key(Qt::Key_Return);
    QCOMPARE(rig.File("Made", 1), std::string("next week"));
}

void DBGridEditorTest::timeEditorWritesThroughTheField()
{
    TRig rig(TableWith("ID INTEGER PRIMARY KEY, Brand TEXT, At TIME", {"1, 'Audi', '08:15:00'", "2, 'Fiat', NULL"}));
    QCOMPARE(rig.f.Table().FieldByName(QStringLiteral("At"))->DataType(), ftTime);
    rig.Open(3);
    QCOMPARE(rig.events.value(0), QStringLiteral("type 3,2,8"));
    QVERIFY(dynamic_cast<TDateTimeInplaceEditor*>(rig.Grid().InplaceEditor()));
    QCOMPARE(rig.Text(), QStringLiteral("08:15:00"));
    rig.f.Key(Qt::Key_Return);
    QCOMPARE(rig.File("At", 1), std::string("08:15:00"));
    rig.Open(3);
    rig.f.Type(QStringLiteral("233005"));
    rig.f.Key(Qt::Key_Return);
    QCOMPARE(rig.File("At", 1), std::string("23:30:05"));
    rig.Open(3, 1);
    QCOMPARE(rig.Grid().InplaceEditor()->Text(), QString());
    rig.f.Key(Qt::Key_Return);
    QCOMPARE(rig.File("At", 2), std::string("<null>"));
}

// ---------------------------------------------------------------- look

void DBGridEditorTest::everyEditorCoversItsCell_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::newRow("text") << 2 << int(edNormal) << "Audi";
    QTest::newRow("digits only") << 4 << int(edPositiveNumeric) << "150";
    QTest::newRow("spin") << 6 << int(edSpinEdit) << "12";
    QTest::newRow("combo") << 2 << int(edComboEdit) << "Audi";
    QTest::newRow("date") << 7 << int(edDateEdit) << "2024-02-29";
}

void DBGridEditorTest::everyEditorCoversItsCell()
{
    QFETCH(int, col);
    QFETCH(int, kind);
    QFETCH(QString, text);
    TRig rig;
    rig.kinds[col] = TEditorType(kind);
    TDBGridColumnItem* item = rig.Grid().Columns()[col];
    item->Font.height = -15;
    item->Font.color = clRed;
    item->Color = clSilver;
    rig.Open(col);
    QWidget* widget = rig.Grid().InplaceEditor()->Widget();
    QCOMPARE(widget->geometry(), rig.Grid().CellRect(col, 2).adjusted(0, 0, -1, -1));
    QCOMPARE(widget->font().pixelSize(), 15);
    QLineEdit* edit = qobject_cast<QLineEdit*>(widget);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        edit = combo->lineEdit();
    QVERIFY(edit);
    QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::red));
    QCOMPARE(edit->palette().color(QPalette::Base), QColor(0xC0, 0xC0, 0xC0));
    // Numbers in automatic columns stand at the right, as the cell shows them.
    const bool numeric = col == 4 || col == 6;
    QCOMPARE(bool(edit->alignment() & Qt::AlignRight), numeric);
    QCOMPARE(rig.Text(), text);
    QVERIFY(widget->hasFocus());
}

QTEST_MAIN(DBGridEditorTest)
#include "DBGridEditorTest.moc"
