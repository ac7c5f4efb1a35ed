// Key decisions. With an editor open the grid takes only the keys that end
// the edit or leave the cell (Enter, Esc, Tab, Up, Down, Page Up, Page Down);
// the editor takes the rest. With no editor open the arrows, Home, End and
// the page keys move the current cell (Shift extends the block, Ctrl+Home
// and Ctrl+End go to the first and last record), Enter opens the editor,
// Space toggles a check box, and a printable character or Backspace opens
// the editor with that character, except on check-box cells.
// With AdvanceOnEnter, Enter in an open editor (Shift+Enter: backwards)
// moves on to the next editable cell instead of only closing the editor,
// and so does Enter on a check-box cell, which has no editor. With no editor
// open, the Insert key inserts a record (AllowInsertRow; not with Ctrl,
// Shift or Alt) and the Delete key deletes one (AllowDeleteRow; not with
// Alt). In an open editor both keys stay the editor's.

#include "GridKeys.h"

namespace {

bool IsStartingCharacter(int key, Qt::KeyboardModifiers modifiers, const QString& text)
{
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (key == Qt::Key_Backspace)
        return true;
    return text.size() >= 1 && text.at(0).isPrint();
}

TKeyDecision Act(TKeyAction action, bool extend = false, const QString& text = QString())
{
    TKeyDecision decision;
    decision.action = action;
    decision.extend = extend;
    decision.text = text;
    return decision;
}

} // namespace

TKeyDecision DecideKey(int key, Qt::KeyboardModifiers modifiers, const QString& text, const TKeyContext& context)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool extend = shift && context.rangeSelect;
    switch (key) {
    case Qt::Key_Tab:
        return Act(context.tabs ? (shift ? TKeyAction::PriorCell : TKeyAction::NextCell) : TKeyAction::None);
    case Qt::Key_Backtab:
        return Act(context.tabs ? TKeyAction::PriorCell : TKeyAction::None);
    case Qt::Key_Escape:
        return Act(TKeyAction::Escape);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (context.advanceOnEnter && (context.editorOpen || context.checkBoxCell))
            return Act(shift ? TKeyAction::AdvancePrior : TKeyAction::AdvanceNext);
        return Act(context.editorOpen ? TKeyAction::CloseEditor : TKeyAction::OpenEditor);
    case Qt::Key_Up:
        return Act(TKeyAction::MoveUp, !context.editorOpen && extend);
    case Qt::Key_Down:
        return Act(TKeyAction::MoveDown, !context.editorOpen && extend);
    case Qt::Key_PageUp:
        return Act(TKeyAction::PageUp, !context.editorOpen && extend);
    case Qt::Key_PageDown:
        return Act(TKeyAction::PageDown, !context.editorOpen && extend);
    default:
        break;
    }
    if (context.editorOpen)
        return {};
    switch (key) {
    case Qt::Key_Left:
        return Act(TKeyAction::MoveLeft, extend);
    case Qt::Key_Right:
        return Act(TKeyAction::MoveRight, extend);
    case Qt::Key_Home:
        return Act(ctrl ? TKeyAction::FirstRecord : TKeyAction::FirstColumn, extend);
    case Qt::Key_End:
        return Act(ctrl ? TKeyAction::LastRecord : TKeyAction::LastColumn, extend);
    case Qt::Key_Insert:
        if (context.allowInsertRow && !(modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)))
            return Act(TKeyAction::InsertRow);
        return {};
    case Qt::Key_Delete:
        if (context.allowDeleteRow && !(modifiers & Qt::AltModifier))
            return Act(TKeyAction::DeleteRow);
        return {};
    case Qt::Key_F2:
        // The usual key of desktop grids for editing the current cell: opens
        // its editor with the text selected, as Enter does, but never ends a
        // new record.
        if (modifiers & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))
            return {};
        return Act(context.checkBoxCell ? TKeyAction::Consumed : TKeyAction::OpenEditorWithText);
    case Qt::Key_Space:
        if (context.checkBoxCell && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
            return Act(TKeyAction::ToggleCheckBox);
        break;
    default:
        break;
    }
    if (IsStartingCharacter(key, modifiers, text))
        return context.checkBoxCell ? Act(TKeyAction::Consumed)
                                    : Act(TKeyAction::OpenEditorWithText, false,
                                          key == Qt::Key_Backspace ? QString(QChar(8)) : text);
    return {};
}

int TWheelSteps::Add(int delta)
{
    constexpr int kNotch = 120;
    if ((delta > 0 && remainder_ < 0) || (delta < 0 && remainder_ > 0))
        remainder_ = 0;
    remainder_ += delta;
    const int notches = remainder_ / kNotch;  // toward zero: the rest stays
    remainder_ -= notches * kNotch;
    return notches;
}
