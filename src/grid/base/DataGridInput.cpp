// Keys, the mouse and the wheel. Key presses on the grid and on its open
// editor go through DecideKey; the action is carried out here. A click on a
// data cell ends an open edit, makes the cell current (Shift extends the
// block) and toggles a check box cell; dragging over cells selects a block;
// dragging a header cell moves its column. The wheel ends an edit and moves
// one row per notch; smaller steps (high-resolution wheels, touchpads) add
// up until they make a notch (TWheelSteps).

#include "DataGrid.h"

#include "Application.h"
#include "EditorPaste.h"
#include "Exception.h"
#include "Field.h"
#include "GridKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>

void TDataGrid::keyPressEvent(QKeyEvent* event)
{
    if (ReturnKeyToHiddenEditor(event))
        return;
    bool handled = true;
    Guarded([&] { handled = HandleKey(event, false); });
    if (!handled)
        QAbstractScrollArea::keyPressEvent(event);
}

bool TDataGrid::ReturnKeyToHiddenEditor(QKeyEvent* event)
{
    if (!session_.IsOpen() || !editor_ || editor_->Widget()->isVisible())
        return false;
    switch (event->key()) {
    case Qt::Key_Shift: case Qt::Key_Control: case Qt::Key_Alt: case Qt::Key_Meta: case Qt::Key_AltGr:
        return false;
    default:
        break;
    }
    // The edited cell was scrolled out of view: bring it back, as typing
    // into a cell does, and let its editor take the key as if it had never
    // been hidden.
    Guarded([&] { ScrollToCurrent(); });
    QWidget* widget = editor_ ? editor_->Widget() : nullptr;
    if (!widget || !widget->isVisible())
        return false;
    QCoreApplication::sendEvent(widget, event);
    return true;
}

bool TDataGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && watched != this && event->type() == QEvent::Close) {
        // The window is about to close while the event loop still runs: end
        // the edit now, as a loss of focus would, so that the value is
        // posted and an error it meets is shown before the window goes. An
        // edit that cannot end (a text longer than its field holds) keeps
        // the window open with it; Esc drops it.
        bool refused = false;
        Guarded([&] {
            try {
                EndEdit(true);
            } catch (const ETextTooLong&) {
                refused = true;
                throw;
            } catch (const EServerUnreachable&) {
                refused = true;  // the server cannot take the edit yet
                throw;
            }
        });
        if (refused) {
            event->ignore();
            return true;
        }
        return false;
    }
    if (editor_ && watched == editor_->Widget() && event->type() == QEvent::KeyPress) {
        // A paste key whose text the editor must not take: the message is
        // shown and the key dropped.
        if (IsEditorPasteKey(*static_cast<QKeyEvent*>(event)) && !Guarded([] { CheckTextForEditorPaste(); }))
            return true;
        // Every editor kind hands its keys to the same path, except those
        // it keeps (the spin editor's Up and Down, the combo's Alt+Down).
        if (editor_->KeepsKey(*static_cast<QKeyEvent*>(event)))
            return false;
        bool handled = true;
        Guarded([&] { handled = HandleKey(static_cast<QKeyEvent*>(event), true); });
        return handled;
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

bool TDataGrid::focusNextPrevChild(bool next)
{
    // With goTabs, Tab and Shift+Tab move between cells instead of leaving.
    if (options_.Contains(goTabs))
        return false;
    return QAbstractScrollArea::focusNextPrevChild(next);
}

void TDataGrid::ReadRowsForKey(TKeyAction action)
{
    // Rows still being read must be there before a move is measured
    // against the last row: Down at the end of what is read moves on, and
    // Ctrl+End reaches the real last record.
    switch (action) {
    case TKeyAction::MoveDown:
    case TKeyAction::NextCell:
        ReadRowsThrough(Row() + 1);
        break;
    case TKeyAction::PageDown:
        ReadRowsThrough(Row() + Layout().FullyVisibleRows());
        break;
    case TKeyAction::LastRecord:
        ReadRowsThrough(kAllRows);
        break;
    default:
        break;
    }
}

bool TDataGrid::HandleKey(QKeyEvent* event, bool fromEditor)
{
    (void)fromEditor;
    TKeyContext context;
    context.editorOpen = session_.IsOpen();
    context.checkBoxCell = IsCheckBoxCell(Col(), Row());
    context.tabs = options_.Contains(goTabs);
    context.rangeSelect = options_.Contains(goRangeSelect);
    context.advanceOnEnter = navigation_.AdvanceOnEnter;
    context.allowInsertRow = navigation_.AllowInsertRow;
    context.allowDeleteRow = navigation_.AllowDeleteRow;
    const TKeyDecision decision = DecideKey(event->key(), event->modifiers(), event->text(), context);
    ReadRowsForKey(decision.action);
    const TGridLayout layout = Layout();
    const int lastCol = ColCount() - 1;

    switch (decision.action) {
    case TKeyAction::None:
        return false;
    case TKeyAction::Consumed:
        return true;
    case TKeyAction::MoveUp:
        UpKey(decision.extend);
        return true;
    case TKeyAction::MoveDown:
    case TKeyAction::PageUp:
    case TKeyAction::PageDown:
    case TKeyAction::FirstRecord:
    case TKeyAction::LastRecord: {
        EndEdit(true);
        int delta = 0;
        switch (decision.action) {
        case TKeyAction::MoveDown: delta = 1; break;
        case TKeyAction::PageUp: delta = -layout.FullyVisibleRows(); break;
        case TKeyAction::PageDown: delta = layout.FullyVisibleRows(); break;
        case TKeyAction::FirstRecord: delta = layout.FirstDataRow() - Row(); break;
        default: delta = layout.LastDataRow() - Row(); break;
        }
        if (delta != 0)
            MoveRows(delta, decision.extend);
        return true;
    }
    case TKeyAction::MoveLeft:
        MoveCurrentCell({std::max(Col() - 1, FirstDataCol()), Row()}, decision.extend);
        return true;
    case TKeyAction::MoveRight:
        MoveCurrentCell({std::min(Col() + 1, lastCol), Row()}, decision.extend);
        return true;
    case TKeyAction::FirstColumn:
        MoveCurrentCell({FirstDataCol(), Row()}, decision.extend);
        return true;
    case TKeyAction::LastColumn:
        MoveCurrentCell({lastCol, Row()}, decision.extend);
        return true;
    case TKeyAction::NextCell:
        EndEdit(true);
        if (Col() < lastCol)
            MoveCurrentCell({Col() + 1, Row()}, false);
        else if (Row() < layout.LastDataRow())
            MoveCurrentCell({FirstDataCol(), Row() + 1}, false);
        else
            TabPastEnd();
        return true;
    case TKeyAction::PriorCell:
        EndEdit(true);
        if (Col() > FirstDataCol())
            MoveCurrentCell({Col() - 1, Row()}, false);
        else if (Row() > layout.FirstDataRow())
            MoveCurrentCell({lastCol, Row() - 1}, false);
        return true;
    case TKeyAction::OpenEditor:
        if (!EnterCancelsInsert())
            ShowEditor();
        return true;
    case TKeyAction::OpenEditorWithText:
        // Typing or F2 on a cell that takes no edit says why, when the data
        // gives a reason.
        if (!ShowEditor(decision.text))
            if (const QString why = WhyNotEditable(Col(), Row()); !why.isEmpty())
                throw EDatabaseError(why.toStdString());
        return true;
    case TKeyAction::CloseEditor:
        EndEdit(true);
        return true;
    case TKeyAction::Escape:
        if (session_.IsOpen())
            CancelEdit();
        else
            EscapeWithoutEditor();
        return true;
    case TKeyAction::ToggleCheckBox:
        ToggleCheckBoxCell(Col(), Row());
        return true;
    case TKeyAction::AdvanceNext:
    case TKeyAction::AdvancePrior:
        if (session_.IsOpen() || !EnterCancelsInsert())
            AdvanceByEnter(decision.action == TKeyAction::AdvanceNext);
        return true;
    case TKeyAction::InsertRow: {
        bool canInsert = true;
        if (OnCanInsertRow)
            OnCanInsertRow(this, Row(), canInsert);
        if (canInsert)
            InsertRowKey();
        return true;
    }
    case TKeyAction::DeleteRow: {
        // Used up whether or not a row goes.
        bool canDelete = true;
        if (OnCanDeleteRow)
            OnCanDeleteRow(this, Row(), canDelete);
        if (canDelete)
            DeleteRowKey();
        return true;
    }
    }
    return false;
}

void TDataGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    Guarded([&] {
        setFocus(Qt::MouseFocusReason);
        const TGridLayout layout = Layout();
        const TGridCoord cell = layout.CellAt(event->position().toPoint());
        if (cell.col < 0 || cell.row < 0)
            return;
        if (cell.row < layout.FixedRows() && cell.col >= fixedCols_ && options_.Contains(goColMoving)) {
            EndEdit(true);
            drag_ = TDrag::Column;
            dragColumn_ = dropColumn_ = cell.col;
            return;
        }
        if (cell.row < layout.FirstDataRow() || cell.row > layout.LastDataRow())
            return;
        EndEdit(true);
        if (cell.col < fixedCols_) {
            // The indicator column: the row becomes current, the column stays.
            MoveCurrentCell({Col(), cell.row}, false);
            return;
        }
        const bool extend = (event->modifiers() & Qt::ShiftModifier) && options_.Contains(goRangeSelect);
        MoveCurrentCell(cell, extend);
        if (options_.Contains(goRangeSelect))
            drag_ = TDrag::Range;
        if (!extend && Col() == cell.col && IsCheckBoxCell(Col(), Row()))
            ToggleCheckBoxCell(Col(), Row());
    });
}

void TDataGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double-click comes as press, release, double-click, release: its
    // second press acts as a click (a check-box cell toggles twice), then
    // the editor opens.
    mousePressEvent(event);
    if (event->button() != Qt::LeftButton || session_.IsOpen())
        return;
    Guarded([&] {
        const TGridLayout layout = Layout();
        const TGridCoord cell = layout.CellAt(event->position().toPoint());
        const bool dataCell = cell.col >= fixedCols_ && cell.row >= layout.FirstDataRow() &&
                              cell.row <= layout.LastDataRow();
        if (dataCell && cell.col == Col() && cell.row == Row() && !IsCheckBoxCell(Col(), Row()))
            ShowEditor();
    });
}

void TDataGrid::mouseMoveEvent(QMouseEvent* event)
{
    Guarded([&] {
        const TGridLayout layout = Layout();
        const QPoint pos = event->position().toPoint();
        if (drag_ == TDrag::Column) {
            int col = layout.ColumnAt(std::clamp(pos.x(), 0, viewport()->width() - 1));
            if (col < 0)
                col = layout.LastVisibleCol();
            dropColumn_ = std::max(col, fixedCols_);
            InvalidateGrid();
        } else if (drag_ == TDrag::Range) {
            const int y = std::clamp(pos.y(), layout.DataAreaTop(), layout.DataAreaBottom() - 1);
            int row = layout.RowAt(y);
            if (row < 0)
                row = layout.LastVisibleRow();
            int col = layout.ColumnAt(std::clamp(pos.x(), 0, viewport()->width() - 1));
            if (col < 0)
                col = layout.LastVisibleCol();
            col = std::max(col, fixedCols_);
            if (!(TGridCoord{col, row} == selection_.Current()))
                MoveCurrentCell({col, row}, true);
        }
    });
}

void TDataGrid::mouseReleaseEvent(QMouseEvent* event)
{
    Guarded([&] {
        if (drag_ == TDrag::Column && dropColumn_ >= 0 && dropColumn_ != dragColumn_)
            MoveColumn(dragColumn_, dropColumn_);
        drag_ = TDrag::None;
        dragColumn_ = dropColumn_ = -1;
        InvalidateGrid();
    });
    (void)event;
}

void TDataGrid::wheelEvent(QWheelEvent* event)
{
    Guarded([&] {
        const int notches = wheel_.Add(event->angleDelta().y());
        if (notches == 0)
            return;
        EndEdit(true);
        MoveRows(-notches, false);
    });
    event->accept();
}
