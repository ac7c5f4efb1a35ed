#pragma once
// Key decisions: what a key press on the grid means, given whether a cell
// editor is open and what kind of cell is current. A plain function, so the
// table of keys is tested without a widget; the widget carries the action
// out. Also the wheel's notch counting (TWheelSteps).

#include <QString>
#include <Qt>

struct TKeyContext {
    bool editorOpen = false;
    bool checkBoxCell = false;   // the current cell shows a check box
    bool tabs = true;            // goTabs: Tab moves between cells
    bool rangeSelect = true;     // goRangeSelect: Shift+arrows extend the block
    bool advanceOnEnter = false; // Navigation.AdvanceOnEnter: Enter moves on
    bool allowInsertRow = false; // Navigation.AllowInsertRow: the Insert key inserts
    bool allowDeleteRow = false; // Navigation.AllowDeleteRow: the Delete key deletes
};

enum class TKeyAction {
    None,                // not the grid's: the editor or the widget takes it
    Consumed,            // used up, nothing happens
    MoveUp, MoveDown, MoveLeft, MoveRight,
    PageUp, PageDown,
    FirstColumn, LastColumn,
    FirstRecord, LastRecord,
    NextCell, PriorCell, // Tab and Shift+Tab
    OpenEditor,          // Enter with no editor open
    OpenEditorWithText,  // a character (or Backspace) that starts an edit; F2 (no text)
    CloseEditor,         // Enter in an open editor: keep the value
    Escape,              // Esc, with or without an open editor
    ToggleCheckBox,      // Space on a check box cell
    AdvanceNext,         // Enter moving on (AdvanceOnEnter): the next editable cell
    AdvancePrior,        // Shift+Enter moving on: the previous editable cell
    InsertRow,           // the Insert key (AllowInsertRow)
    DeleteRow,           // the Delete key (AllowDeleteRow)
};

struct TKeyDecision {
    TKeyAction action = TKeyAction::None;
    bool extend = false; // moves that grow the selected block
    QString text;        // OpenEditorWithText: the starting character (\b for Backspace)
    bool operator==(const TKeyDecision&) const = default;
};

// `text` is what the key types (empty for keys such as the arrows).
TKeyDecision DecideKey(int key, Qt::KeyboardModifiers modifiers, const QString& text, const TKeyContext& context);

// Turns wheel deltas (eighths of a degree, 120 to a notch) into whole
// notches. What is left over is kept for the next delta, so the small steps
// of high-resolution wheels and touchpads add up to notches; a delta in the
// other direction drops what was left over first.
class TWheelSteps
{
public:
    // Adds `delta` (positive: away from the user) and returns the whole
    // notches it completes, signed like `delta`.
    int Add(int delta);

private:
    int remainder_ = 0;
};
