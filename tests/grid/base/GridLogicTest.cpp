// The grid's plain classes: layout and hit-testing, rows and records,
// selection, key decisions, the edit session and the editor preset.

#include "EditSession.h"
#include "EditorChoice.h"
#include "GridKeys.h"
#include "GridLayout.h"
#include "GridSelection.h"
#include "RowMap.h"
#include "WriteBack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds the stored layout unscrolled, with topRow 2 and leftCol 1 as the first cells after the
// fixed ones. Columns are 64, 150, 64 and 64 wide, two fixed rows and every data row are 22 high,
// and the viewport is 400 by 309.
TGridGeometry StoredGeometry(int dataRows, bool footer = false)
{
    TGridGeometry g;
    g.colWidths = {64, 150, 64, 64};
    g.fixedRowHeights = {22, 22};
    g.rowHeight = 22;
    g.dataRowCount = dataRows;
    g.footer = footer;
    g.viewportWidth = 400;
    g.viewportHeight = 309;
    g.topRow = 2;
    g.leftCol = 1;
    return g;
}

// ---------------------------------------------------------------- layout

struct HitCase {
    int x, y;
    int col, row;
};

TEST(GridLayout, HitTesting)
{
    const TGridLayout layout(StoredGeometry(100));
    // Columns cover x 0–63, 64–213, 214–277 and 278–341, so x 342 and x -1 are -1. Data rows start
    // at y 44, so y 300 is row 2 + (300 - 44) / 22 = 13, and y 309 is past the viewport.
    const HitCase cases[] = {
        {0, 0, 0, 0},      {63, 21, 0, 0},   {64, 22, 1, 1},   {213, 43, 1, 1}, {214, 44, 2, 2},
        {300, 66, 3, 3},   {341, 300, 3, 13}, {342, 10, -1, 0}, {10, 309, 0, -1}, {-1, 10, -1, 0},
    };
    for (const HitCase& c : cases) {
        EXPECT_EQ(layout.ColumnAt(c.x), c.col) << c.x << "," << c.y;
        EXPECT_EQ(layout.RowAt(c.y), c.row) << c.x << "," << c.y;
    }
    EXPECT_EQ(layout.CellRect(1, 2), QRect(64, 44, 150, 22));
    EXPECT_EQ(layout.CellRect(0, 1), QRect(0, 22, 64, 22));
}

TEST(GridLayout, ScrolledRowsAndColumns)
{
    // Scrolling to top row 50 and left column 2 puts them directly after the fixed parts, at y 44
    // and x 64. Cells before them get empty rects, while fixed rows keep y 0 at the shifted
    // column's x.
    TGridGeometry g = StoredGeometry(100);
    g.topRow = 50;
    g.leftCol = 2;
    const TGridLayout layout(g);
    EXPECT_TRUE(layout.CellRect(1, 50).isEmpty());   // column scrolled out
    EXPECT_TRUE(layout.CellRect(2, 49).isEmpty());   // row scrolled out
    EXPECT_EQ(layout.CellRect(2, 50), QRect(64, 44, 64, 22));
    EXPECT_EQ(layout.RowAt(44), 50);
    EXPECT_EQ(layout.ColumnAt(64), 2);
    EXPECT_EQ(layout.CellRect(2, 0), QRect(64, 0, 64, 22));  // fixed rows stay
}

TEST(GridLayout, RowsInViewAndScrollingToARow)
{
    const TGridLayout layout(StoredGeometry(100));
    EXPECT_EQ(layout.FullyVisibleRows(), 12);   // (309 - 44) / 22
    EXPECT_EQ(layout.LastVisibleRow(), 14);     // a 13th row shows in part
    // The last data row is 2 + 100 - 1 = 101. With 12 whole rows in view, the top row can go no
    // lower than 90, so rows 90 to 101 fill the view.
    EXPECT_EQ(layout.MaxTopRow(), 101 - 12 + 1);
    EXPECT_EQ(layout.TopRowToShow(5), 2);       // already in view
    EXPECT_EQ(layout.TopRowToShow(13), 2);      // the last whole row
    EXPECT_EQ(layout.TopRowToShow(14), 3);      // the part row comes wholly in
    EXPECT_EQ(layout.TopRowToShow(101), 90);
    TGridGeometry g = StoredGeometry(100);
    g.topRow = 60;
    // A target above the current top row becomes the top row itself.
    EXPECT_EQ(TGridLayout(g).TopRowToShow(20), 20);
}

TEST(GridLayout, FooterIsPinnedToTheBottomAndNeverHidesTheCurrentRow)
{
    const TGridLayout layout(StoredGeometry(100, true));
    // The footer row follows the last data row, 101. It is drawn at y 309 - 22 = 287 whatever the
    // scroll position, so y 300 hits it.
    EXPECT_EQ(layout.FooterRow(), 102);
    EXPECT_EQ(layout.CellRect(1, 102), QRect(64, 309 - 22, 150, 22));
    EXPECT_EQ(layout.RowAt(300), 102);
    EXPECT_EQ(layout.FullyVisibleRows(), 11);   // (309 - 44 - 22) / 22
    EXPECT_EQ(layout.TopRowToShow(12), 2);
    EXPECT_EQ(layout.TopRowToShow(13), 3);      // would stand behind the footer
}

TEST(GridLayout, FewRowsNeverScroll)
{
    const TGridLayout layout(StoredGeometry(3));
    EXPECT_EQ(layout.MaxTopRow(), 2);
    EXPECT_EQ(layout.LastVisibleRow(), 4);
    // y 111 is one pixel below row 4, the last of the three data rows.
    EXPECT_EQ(layout.RowAt(44 + 3 * 22 + 1), -1);  // below the last row
}

TEST(GridLayout, ColumnsScrollToShowTheCurrentOne)
{
    TGridGeometry g = StoredGeometry(10);
    // After the 64-wide fixed column, 336 pixels are left: two 150-wide columns fit, three do not.
    // Showing column 3 moves the left column to 2, and column 4 moves it to 3, which is also the
    // greatest left column.
    g.colWidths = {64, 150, 150, 150, 150};
    g.viewportWidth = 400;
    const TGridLayout layout(g);
    EXPECT_EQ(layout.LeftColToShow(2), 1);
    EXPECT_EQ(layout.LeftColToShow(3), 2);
    EXPECT_EQ(layout.LeftColToShow(4), 3);
    EXPECT_EQ(layout.MaxLeftCol(), 3);
}

// ---------------------------------------------------------------- rows and records

struct RowCase {
    int records;
    bool footer;
    int rowCount;
    int footerRow;
    int lastDataRow;
};

// Row count is two fixed rows, plus the records with at least one blank row, plus one for a
// footer. For example 0 records gives 3 rows, and 5 records with a footer give 8, with the footer
// at 7 and the last data row at 6.
TEST(RowMap, RowCounts)
{
    const RowCase cases[] = {
        {0, false, 3, -1, 2}, {1, false, 3, -1, 2}, {2, false, 4, -1, 3}, {1000000, false, 1000002, -1, 1000001},
        {0, true, 4, 3, 2},   {1, true, 4, 3, 2},   {5, true, 8, 7, 6},
    };
    for (const RowCase& c : cases) {
        TRowMap map;
        map.SetRecordCount(c.records);
        map.SetFooter(c.footer);
        EXPECT_EQ(map.RowCount(), c.rowCount) << c.records << " " << c.footer;
        EXPECT_EQ(map.FooterRow(), c.footerRow) << c.records << " " << c.footer;
        EXPECT_EQ(map.LastDataRow(), c.lastDataRow) << c.records << " " << c.footer;
    }
}

TEST(RowMap, RowsAndRecords)
{
    // Data row r holds record r - 2. Fixed rows and the footer map to -1, and record -1 maps to
    // the first data row, 2.
    TRowMap map;
    map.SetRecordCount(5);
    map.SetFooter(true);
    EXPECT_EQ(map.RecordOfRow(0), -1);
    EXPECT_EQ(map.RecordOfRow(1), -1);
    EXPECT_EQ(map.RecordOfRow(2), 0);
    EXPECT_EQ(map.RecordOfRow(6), 4);
    EXPECT_EQ(map.RecordOfRow(7), -1);  // the footer
    EXPECT_EQ(map.RowOfRecord(4), 6);
    EXPECT_EQ(map.RowOfRecord(-1), 2);
    map.SetRecordCount(0);
    EXPECT_EQ(map.RecordOfRow(2), -1);  // the blank row of an empty table
    EXPECT_TRUE(map.IsDataRow(2));
}

// ---------------------------------------------------------------- selection

TEST(GridSelection, AnchorAndCurrentSpanTheBlock)
{
    // A move without extend sets both the anchor and the current cell. With extend only the
    // current cell moves, and the rect spans from one to the other: here columns 1 to 3 and rows 4
    // to 9.
    TGridSelection selection;
    selection.MoveTo({3, 9}, false);
    EXPECT_EQ(selection.Rect(), (TGridRect{3, 9, 3, 9}));
    selection.MoveTo({1, 4}, true);
    EXPECT_EQ(selection.Rect(), (TGridRect{1, 4, 3, 9}));
    EXPECT_TRUE(selection.IsSelected(2, 6));
    EXPECT_FALSE(selection.IsSelected(2, 10));
    EXPECT_EQ(selection.Current(), (TGridCoord{1, 4}));
    selection.MoveTo({2, 2}, false);
    EXPECT_FALSE(selection.IsMultiCell());
}

// Moving a column from `from` to `to` puts it at `to`. The columns in between shift one place back
// towards `from`, and columns outside that range keep their number.
TEST(GridSelection, ColumnMovesRenumber)
{
    const struct {
        int col, from, to, expected;
    } cases[] = {
        {2, 2, 3, 3}, {3, 2, 3, 2}, {1, 2, 3, 1}, {4, 2, 3, 4},
        {3, 3, 1, 1}, {1, 3, 1, 2}, {2, 3, 1, 3}, {4, 3, 1, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ColumnAfterMove(c.col, c.from, c.to), c.expected) << c.col << " " << c.from << "->" << c.to;
    TGridSelection selection;
    selection.MoveTo({2, 5}, false);
    selection.ColumnMoved(2, 3);
    EXPECT_EQ(selection.Current(), (TGridCoord{3, 5}));
}

// ---------------------------------------------------------------- keys

struct KeyCase {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    bool editorOpen;
    bool checkBox;
    TKeyAction action;
    bool extend;
    const char* startText;
};

TEST(GridKeys, Decisions)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    // Under the default context, Enter opens or closes the editor. Printable keys and Backspace
    // open it with their own text, and F2 opens it with empty text. On check-box cells text keys
    // are consumed and Space toggles. Left and Right stay with an open editor, and Shift+Down
    // extends the selection.
    const KeyCase cases[] = {
        {"Enter opens", Qt::Key_Return, none, "\r", false, false, TKeyAction::OpenEditor, false, ""},
        {"Enter closes", Qt::Key_Return, none, "\r", true, false, TKeyAction::CloseEditor, false, ""},
        {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier, "\r", true, false, TKeyAction::CloseEditor, false, ""},
        {"digit opens with it", Qt::Key_5, none, "5", false, false, TKeyAction::OpenEditorWithText, false, "5"},
        {"digit in editor", Qt::Key_5, none, "5", true, false, TKeyAction::None, false, ""},
        {"digit on check box", Qt::Key_5, none, "5", false, true, TKeyAction::Consumed, false, ""},
        {"F2 opens", Qt::Key_F2, none, "", false, false, TKeyAction::OpenEditorWithText, false, ""},
        {"F2 in editor", Qt::Key_F2, none, "", true, false, TKeyAction::None, false, ""},
        {"F2 on check box", Qt::Key_F2, none, "", false, true, TKeyAction::Consumed, false, ""},
        {"Shift+F2", Qt::Key_F2, Qt::ShiftModifier, "", false, false, TKeyAction::None, false, ""},
        {"Backspace opens", Qt::Key_Backspace, none, "\b", false, false, TKeyAction::OpenEditorWithText, false, "\b"},
        {"Space toggles", Qt::Key_Space, none, " ", false, true, TKeyAction::ToggleCheckBox, false, ""},
        {"Space on text", Qt::Key_Space, none, " ", false, false, TKeyAction::OpenEditorWithText, false, " "},
        {"Esc without editor", Qt::Key_Escape, none, "\x1b", false, false, TKeyAction::Escape, false, ""},
        {"Esc in editor", Qt::Key_Escape, none, "\x1b", true, false, TKeyAction::Escape, false, ""},
        {"Tab", Qt::Key_Tab, none, "\t", false, false, TKeyAction::NextCell, false, ""},
        {"Tab in editor", Qt::Key_Tab, none, "\t", true, false, TKeyAction::NextCell, false, ""},
        {"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier, "", false, false, TKeyAction::PriorCell, false, ""},
        {"Up in editor", Qt::Key_Up, none, "", true, false, TKeyAction::MoveUp, false, ""},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, "", false, false, TKeyAction::MoveDown, true, ""},
        {"Page Down", Qt::Key_PageDown, none, "", false, false, TKeyAction::PageDown, false, ""},
        {"Left in editor", Qt::Key_Left, none, "", true, false, TKeyAction::None, false, ""},
        {"Left", Qt::Key_Left, none, "", false, false, TKeyAction::MoveLeft, false, ""},
        {"Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, "", false, false, TKeyAction::FirstRecord, false, ""},
        {"End", Qt::Key_End, none, "", false, false, TKeyAction::LastColumn, false, ""},
        {"Ctrl+C does nothing", Qt::Key_C, Qt::ControlModifier, "\x03", false, false, TKeyAction::None, false, ""},
        {"Ctrl+V does nothing", Qt::Key_V, Qt::ControlModifier, "\x16", false, false, TKeyAction::None, false, ""},
    };
    for (const KeyCase& c : cases) {
        TKeyContext context;
        context.editorOpen = c.editorOpen;
        context.checkBoxCell = c.checkBox;
        const TKeyDecision d = DecideKey(c.key, c.modifiers, QString::fromLatin1(c.text), context);
        EXPECT_EQ(int(d.action), int(c.action)) << c.name;
        EXPECT_EQ(d.extend, c.extend) << c.name;
        EXPECT_EQ(d.text, QString::fromLatin1(c.startText)) << c.name;
    }
}

TEST(GridKeys, TabLeavesTheGridWithoutGoTabs)
{
    TKeyContext context;
    // With tabs off, Tab is left to the window's focus chain. Without rangeSelect, Shift no longer
    // extends the selection.
    context.tabs = false;
    EXPECT_EQ(DecideKey(Qt::Key_Tab, Qt::NoModifier, "\t", context).action, TKeyAction::None);
    context.rangeSelect = false;
    EXPECT_FALSE(DecideKey(Qt::Key_Down, Qt::ShiftModifier, "", context).extend);
}

// ---------------------------------------------------------------- edit session

// Regression: deltas below one notch (high-resolution wheels, touchpads)
// were dropped, so such a wheel never moved the record.
TEST(GridKeys, WheelStepsAddUpToNotches)
{
    const struct {
        const char* name;
        std::vector<int> deltas;
        std::vector<int> notches;  // returned for each delta
    } cases[] = {
        {"whole notches", {120, -240}, {1, -2}},
        {"thirds add up", {40, 40, 40, 40}, {0, 0, 1, 0}},
        {"remainder carried", {100, 100, 100}, {0, 1, 1}},
        {"downwards", {-60, -60, -30}, {0, -1, 0}},
        {"a turn back drops the rest", {100, -100, -20}, {0, 0, -1}},
        {"large delta keeps its rest", {300, 60}, {2, 1}},
    };
    // Add keeps a remainder and returns the whole notches reached. For 100, 100, 100: 200 gives 1
    // with 80 left, and 180 gives 1 with 60 left. A delta against the remainder's direction
    // discards it first, which is why -100 after 100 gives 0.
    for (const auto& c : cases) {
        TWheelSteps wheel;
        std::vector<int> got;
        for (int delta : c.deltas)
            got.push_back(wheel.Add(delta));
        EXPECT_EQ(got, c.notches) << c.name;
    }
}

TEST(EditSession, PendingTextAndWhatReachedTheField)
{
    // NeedsWrite compares the text with what last reached the field, while Changed compares it
    // with the text the editor opened with. After MarkWritten a new text needs writing again, and
    // the original text is kept. ColumnMoved renumbers the cell like ColumnAfterMove, so 2 to 3
    // puts it at column 3.
    TEditSession session;
    EXPECT_FALSE(session.NeedsWrite());
    session.Open({2, 5}, "12");
    EXPECT_TRUE(session.IsOpen());
    EXPECT_FALSE(session.NeedsWrite());   // nothing typed
    EXPECT_FALSE(session.Changed());
    session.SetText("1,234");
    EXPECT_TRUE(session.Changed());
    EXPECT_TRUE(session.NeedsWrite());
    session.MarkWritten();
    EXPECT_FALSE(session.NeedsWrite());
    session.SetText("1,2345");
    EXPECT_TRUE(session.NeedsWrite());
    EXPECT_EQ(session.OriginalText(), "12");
    session.ColumnMoved(2, 3);
    EXPECT_EQ(session.Cell(), (TGridCoord{3, 5}));
    session.Close();
    EXPECT_FALSE(session.IsOpen());
    EXPECT_FALSE(session.NeedsWrite());
}

TEST(EditorChoice, TextKinds)
{
    for (TEditorType kind : {edNormal, edNumeric, edPositiveNumeric, edFloat, edPassword, edPositiveFloat})
        EXPECT_TRUE(IsTextEditorKind(kind)) << int(kind);
    for (TEditorType kind : {edSpinEdit, edComboEdit, edCheckBox, edNone, edDateEdit})
        EXPECT_FALSE(IsTextEditorKind(kind)) << int(kind);
}

TEST(GridTypes, OptionBitsAndOrdinals)
{
    // goEditing is bit 10 (1024). The ordinals are the numbers the edit tests see in
    // OnGetEditorType, such as 40 for edPositiveFloat.
    const TGridOptions stored{goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
                              goDrawFocusSelected, goColMoving, goEditing, goTabs};
    EXPECT_EQ(stored.Bits(), 0x0E3Fu);
    EXPECT_EQ((TGridOptions{} + goEditing).Bits(), 1024u);
    EXPECT_FALSE((stored - goEditing).Contains(goEditing));
    EXPECT_TRUE((stored - goEditing).Contains(goTabs));
    EXPECT_EQ(int(edPositiveFloat), 40);
    EXPECT_EQ(int(edMaskEditBtn), 43);
    EXPECT_EQ(int(edNone), 27);
    EXPECT_EQ(int(edCheckBox), 5);
}

// The second write of a refused number removes the group separators only
// where they group digits in threes.
TEST(WriteBack, ThousandsSeparatorsAreRemovedOnlyWhereTheyGroupDigits)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale french(QLocale::French, QLocale::France);
    struct TCase {
        const QLocale* locale;
        const char* typed;
        const char* result;
    } const cases[] = {
        {&german, "1.234.567,5", "1234567,5"}, {&german, "1.000", "1000"}, {&german, "-1.000,25", "-1000,25"},
        {&german, "999", "999"}, {&german, "12.75", "12.75"}, {&german, "1.2345", "1.2345"},
        {&german, "1.23,5", "1.23,5"}, {&german, "1234.567", "1234.567"}, {&german, ".123", ".123"},
        {&german, "1.", "1."}, {&german, "1,234.567", "1,234.567"}, {&german, "1.a34", "1.a34"},
        {&german, "1.234e5", "1234e5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(WithoutThousandsSeparators(QString::fromUtf8(c.typed), *c.locale).toStdString(), c.result);
    }
    // The French group separator is taken from the locale and not written literally, so the case
    // holds whatever character the locale uses.
    const QString frenchGrouped = QStringLiteral("1") + french.groupSeparator() + QStringLiteral("234,5");
    EXPECT_EQ(WithoutThousandsSeparators(frenchGrouped, french), QStringLiteral("1234,5"));
    EXPECT_EQ(WithoutThousandsSeparators(QStringLiteral("1,234.5"), QLocale::c()), QStringLiteral("1234.5"));
    EXPECT_EQ(WithoutThousandsSeparators(QStringLiteral("12,75"), QLocale::c()), QStringLiteral("12,75"));
}

} // namespace
