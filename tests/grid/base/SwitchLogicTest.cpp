// The editing switches' plain logic: where Enter moves with AdvanceOnEnter
// (the next and previous editable cell, the loop, the append), and which
// keys Enter, Insert and Delete become with each switch and modifier.

#include "CellAdvance.h"
#include "GridKeys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// A row like the sample's with every kind of column: 1 Country (ReadOnly
// column), 2 Price (editable), 3 ID (auto-increment), 4 Type (check box,
// editable), 5 Notes (read-only field). Records in rows 2 to 4.
const TAdvanceArea kArea{1, 5, 2, 4};
// Tests, case by case, where Enter moves with AdvanceOnEnter and which action Enter, Insert and
// Delete become. NextEditableCell and FirstEditableCol run over a five-column area whose records
// are rows 2 to 4, with a callback that says which cells take an editor. DecideKey is tried for
// each key, modifier set, editor state, check-box cell and switch. Each table of cases runs in a
// loop, and every failure is tagged with its case name.
const std::set<int> kEditable{2, 4};

// Only the column matters, so Price (2) and Type (4) are editable in every row; both
// NextEditableCell and FirstEditableCol receive this as their callback.
bool Editable(TGridCoord cell) { return kEditable.count(cell.col) > 0; }

TAdvanceTarget At(int col, int row) { return {TAdvanceKind::Cell, {col, row}}; }
// A default-constructed target, which the cases expect whenever the cursor does not move.
const TAdvanceTarget kStay{};
// The cell of an append target is compared too, so NextEditableCell must leave it
// default-constructed.
const TAdvanceTarget kAppend{TAdvanceKind::Append, {}};

} // namespace

TEST(CellAdvance, NextAndPreviousEditableCell)
{
    // Judging by the names and cases, the three flags are loop, append at the end, and skip cells
    // that are not editable.
    const TAdvanceSettings loop{true, false, true};
    const TAdvanceSettings append{true, true, true};
    const TAdvanceSettings noLoop{false, false, true};
    const TAdvanceSettings noSkip{true, false, false};
    const struct {
        const char* name;
        TGridCoord from;
        bool forward;
        TAdvanceSettings settings;
        TAdvanceTarget expected;
    } cases[] = {
        {"Price to Type, over ID", {2, 2}, true, loop, At(4, 2)},
        {"Type to next row's Price, over Notes and Country", {4, 2}, true, loop, At(2, 3)},
        {"from Country (no editor) to Price", {1, 3}, true, loop, At(2, 3)},
        {"last cell of last record loops to the first record", {4, 4}, true, loop, At(2, 2)},
        {"from Notes of the last record loops too", {5, 4}, true, loop, At(2, 2)},
        {"last cell of last record appends", {4, 4}, true, append, kAppend},
        {"append only at the very end", {2, 4}, true, append, At(4, 4)},
        {"no loop: stays at the end", {4, 4}, true, noLoop, kStay},
        {"back: Type to Price", {4, 3}, false, loop, At(2, 3)},
        {"back: Price to previous row's Type", {2, 3}, false, loop, At(4, 2)},
        {"back from the first record to the last cell of the last", {2, 2}, false, loop, At(4, 4)},
        {"back never appends", {2, 2}, false, append, At(4, 4)},
        {"back without loop stays", {2, 2}, false, noLoop, kStay},
        {"skipping off: the very next cell", {2, 2}, true, noSkip, At(3, 2)},
        {"skipping off: wraps to the first cell", {5, 4}, true, noSkip, At(1, 2)},
    };
    for (const auto& c : cases) {
        const TAdvanceTarget got = NextEditableCell(kArea, c.from, c.forward, c.settings, Editable);
        EXPECT_EQ(int(got.kind), int(c.expected.kind)) << c.name;
        // The cell is checked apart from the kind, and the message adds the coordinates actually
        // returned, e.g. "3,2" when skipping fails.
        EXPECT_EQ(got.cell, c.expected.cell) << c.name << ": " << got.cell.col << "," << got.cell.row;
    }
}

TEST(CellAdvance, OneEditableCellComesBackToItself)
{
    const TAdvanceArea oneRow{1, 3, 2, 2};
    const auto onlyTwo = [](TGridCoord cell) { return cell.col == 2; };
    // With column 2 as the only editable one in a single row, the search from (2,2) wraps in
    // either direction and lands on its own cell as a Cell target, not as a stay.
    EXPECT_EQ(NextEditableCell(oneRow, {2, 2}, true, {}, onlyTwo), At(2, 2));
    EXPECT_EQ(NextEditableCell(oneRow, {2, 2}, false, {}, onlyTwo), At(2, 2));
}

TEST(CellAdvance, NothingEditableStaysAfterOneRowOfCells)
{
    // A million records and no editable column: the search asks about one
    // row's worth of cells, not about every cell of the table.
    const TAdvanceArea huge{1, 5, 2, 1'000'001};
    int asked = 0;
    const auto none = [&](TGridCoord) {
        ++asked;
        return false;
    };
    // The area is five columns wide, so the predicate is asked exactly five times before the
    // search gives up, whatever row it starts from.
    EXPECT_EQ(NextEditableCell(huge, {3, 500'000}, true, {}, none), kStay);
    EXPECT_EQ(asked, 5);
    asked = 0;
    // Going backward from the first cell of the first record wraps the same way and also stops
    // after five questions.
    EXPECT_EQ(NextEditableCell(huge, {1, 2}, false, {}, none), kStay);
    EXPECT_EQ(asked, 5);
}

TEST(CellAdvance, FirstEditableColumnOfARow)
{
    EXPECT_EQ(FirstEditableCol(kArea, 4, Editable), 2);
    // -1 marks a row with no editable column.
    EXPECT_EQ(FirstEditableCol(kArea, 4, [](TGridCoord) { return false; }), -1);
}

// Insert acts only with no modifier and no open editor, while Delete also accepts Ctrl, Shift or
// both but never Alt. Enter always opens an editor on a closed non-check-box cell, even with
// advancing off.
TEST(SwitchKeys, EnterInsertAndDelete)
{
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool editorOpen;
        bool checkBox;
        bool switchOn; // AdvanceOnEnter, AllowInsertRow or AllowDeleteRow, as the key asks
        TKeyAction action;
    } cases[] = {
        {"Enter in editor, advancing", Qt::Key_Return, none, true, false, true, TKeyAction::AdvanceNext},
        {"keypad Enter in editor, advancing", Qt::Key_Enter, Qt::KeypadModifier, true, false, true, TKeyAction::AdvanceNext},
        {"Shift+Enter in editor, advancing", Qt::Key_Return, shift, true, false, true, TKeyAction::AdvancePrior},
        {"Enter in editor, not advancing", Qt::Key_Return, none, true, false, false, TKeyAction::CloseEditor},
        {"Shift+Enter in editor, not advancing", Qt::Key_Return, shift, true, false, false, TKeyAction::CloseEditor},
        {"Enter with no editor still opens one", Qt::Key_Return, none, false, false, true, TKeyAction::OpenEditor},
        {"Enter on a check box moves on", Qt::Key_Return, none, false, true, true, TKeyAction::AdvanceNext},
        {"Shift+Enter on a check box moves back", Qt::Key_Return, shift, false, true, true, TKeyAction::AdvancePrior},
        {"Enter on a check box, not advancing", Qt::Key_Return, none, false, true, false, TKeyAction::OpenEditor},
        {"Insert", Qt::Key_Insert, none, false, false, true, TKeyAction::InsertRow},
        {"Insert on a check box", Qt::Key_Insert, none, false, true, true, TKeyAction::InsertRow},
        {"Insert, switch off", Qt::Key_Insert, none, false, false, false, TKeyAction::None},
        {"Ctrl+Insert", Qt::Key_Insert, ctrl, false, false, true, TKeyAction::None},
        {"Shift+Insert", Qt::Key_Insert, shift, false, false, true, TKeyAction::None},
        {"Alt+Insert", Qt::Key_Insert, alt, false, false, true, TKeyAction::None},
        {"Ctrl+Shift+Insert", Qt::Key_Insert, ctrl | shift, false, false, true, TKeyAction::None},
        {"Insert in editor", Qt::Key_Insert, none, true, false, true, TKeyAction::None},
        {"Delete", Qt::Key_Delete, none, false, false, true, TKeyAction::DeleteRow},
        {"Ctrl+Delete", Qt::Key_Delete, ctrl, false, false, true, TKeyAction::DeleteRow},
        {"Shift+Delete", Qt::Key_Delete, shift, false, false, true, TKeyAction::DeleteRow},
        {"Ctrl+Shift+Delete", Qt::Key_Delete, ctrl | shift, false, false, true, TKeyAction::DeleteRow},
        {"Alt+Delete", Qt::Key_Delete, alt, false, false, true, TKeyAction::None},
        {"Ctrl+Alt+Delete", Qt::Key_Delete, ctrl | alt, false, false, true, TKeyAction::None},
        {"Delete, switch off", Qt::Key_Delete, none, false, false, false, TKeyAction::None},
        {"Delete in editor deletes characters", Qt::Key_Delete, none, true, false, true, TKeyAction::None},
    };
    for (const auto& c : cases) {
        TKeyContext context;
        context.editorOpen = c.editorOpen;
        context.checkBoxCell = c.checkBox;
        // Only the switch that belongs to the case's key is set, so a Delete case with switchOn
        // true still has AdvanceOnEnter and AllowInsertRow off. This shows that each key depends
        // on its own switch alone.
        context.advanceOnEnter = c.switchOn && (c.key == Qt::Key_Return || c.key == Qt::Key_Enter);
        context.allowInsertRow = c.switchOn && c.key == Qt::Key_Insert;
        context.allowDeleteRow = c.switchOn && c.key == Qt::Key_Delete;
        // The text argument is an empty QString in every case, so only the key code, the modifiers
        // and the context decide the action.
        const TKeyDecision d = DecideKey(c.key, c.modifiers, QString(), context);
        EXPECT_EQ(int(d.action), int(c.action)) << c.name;
    }
}
