// TDataGrid: the in-place editor's life, and the string grid's own answers
// to the hooks that the data-bound grid overrides.
//
// An edit opens on the current cell when EditorKindFor gives a kind other
// than edNone, OnBeforeEdit allows it and BeginCellEdit agrees. The editor
// for that kind (a new text, date or time editor, or the grid's one spin or
// combo editor) takes the cell's look, is prepared from the column
// (PrepareEditor), loaded with the cell's edit text and placed over the
// cell; it is announced (CellEditorOpened) before it is loaded when it is a
// spin or combo editor and after it is placed otherwise; then it takes the
// key that opened it. It ends with
// its text kept (Enter, leaving the cell, the focus going to another
// control of the same window, the grid being hidden) or dropped (Esc); a
// message box or popup taking the focus does not end it. A kept text that
// is longer than its field holds does not end it either: the field's
// refusal (ETextTooLong) goes to the caller, and the editor stays open (so does a post that could not reach a database server, EServerUnreachable). The session's flag
// keeps notifications sent back by the write from closing it twice.

#include "DataGrid.h"

#include "Field.h"

#include "Application.h"
#include "Field.h"

#include <QApplication>

#include <algorithm>
#include <utility>

namespace {

// Sets a flag for the life of the scope, also when an error leaves it.
struct TFlagScope {
    bool& flag;
    explicit TFlagScope(bool& f) : flag(f) { flag = true; }
    ~TFlagScope() { flag = false; }
};

} // namespace

bool TDataGrid::ShowEditor(const QString& startText)
{
    if (session_.IsOpen())
        return true;
    const TGridCoord cell = selection_.Current();
    TEditorType kind = EditorKindFor(cell.col, cell.row);
    if (kind == edNone)
        return false;
    bool allow = true;
    if (OnBeforeEdit)
        OnBeforeEdit(this, cell.row, cell.col, allow);
    if (!allow || !BeginCellEdit(cell.col, cell.row))
        return false;
    // BeginCellEdit may have moved the row (a new record in an empty table
    // stands in the first data row): take the current cell again.
    const TGridCoord at = selection_.Current();
    const QString text = EditTextOf(at.col, at.row);
    editor_ = AcquireEditor(kind, text);
    editor_->Widget()->installEventFilter(this);
    const TCellStyle style = DataCellStyle(at.col);
    editor_->SetAppearance(style.font, style.text, style.background, style.alignment);
    PrepareEditor(*editor_, kind, at.col);
    session_.Open(at, text);
    // The spin and combo editors are adjusted before they take the text,
    // the others once they stand in place holding it.
    if (editor_->AdjustedBeforeLoad()) {
        CellEditorOpened(at.col, at.row);
        if (!editor_)
            return false;
    }
    editor_->Load(text, EditTextLimit(at.col, at.row));
    editor_->OnTextChanged = [this](const QString& t) { session_.SetText(t); };
    PlaceEditor();
    if (editor_ && !editor_->AdjustedBeforeLoad())
        CellEditorOpened(at.col, at.row);
    if (editor_ && !startText.isEmpty())
        editor_->TypeStartingText(startText);
    return session_.IsOpen();
}

TInplaceEditor* TDataGrid::AcquireEditor(TEditorType kind, const QString& text)
{
    if (kind == edSpinEdit)
        return SpinEdit();
    if (kind == edComboEdit)
        return EditCombo();
    ownedEditor_ = CreateInplaceEditor(kind, viewport(), text);
    return ownedEditor_.get();
}

TComboInplaceEditor* TDataGrid::EditCombo()
{
    if (!editCombo_)
        editCombo_ = std::make_unique<TComboInplaceEditor>(viewport());
    return editCombo_.get();
}

TSpinInplaceEditor* TDataGrid::SpinEdit()
{
    if (!spinEdit_)
        spinEdit_ = std::make_unique<TSpinInplaceEditor>(viewport());
    return spinEdit_.get();
}

bool TDataGrid::InEditor(const QWidget* widget) const
{
    return editor_ && widget && (widget == editor_->Widget() || editor_->Widget()->isAncestorOf(widget));
}

void TDataGrid::PlaceEditor()
{
    if (!editor_ || !session_.IsOpen())
        return;
    const QRect rect = CellRect(session_.Cell().col, session_.Cell().row);
    QWidget* widget = editor_->Widget();
    if (rect.isEmpty()) {
        // Scrolled out of view: the edit stays open. The grid keeps the
        // keyboard focus (a hidden widget loses it to nowhere) and hands the
        // next key back to the editor once the cell is in view again.
        if (InEditor(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
        widget->hide();
        return;
    }
    // Inside the grid lines of the cell.
    const QRect inner = rect.adjusted(0, 0, -1, -1);
    if (!widget->isVisible()) {
        editor_->Place(inner);
    } else {
        widget->setGeometry(inner);
    }
}

void TDataGrid::CloseEditor()
{
    if (!editor_ && !session_.IsOpen())
        return;
    const bool hadFocus = InEditor(QApplication::focusWidget());
    session_.Close();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    if (TInplaceEditor* editor = std::exchange(editor_, nullptr)) {
        editor->Widget()->removeEventFilter(this);
        editor->OnTextChanged = nullptr;
        editor->Close();
    }
    ownedEditor_.reset();
    InvalidateGrid();
}

void TDataGrid::EndEdit(bool keep)
{
    if (!session_.IsOpen() || endingEdit_)
        return;
    TFlagScope ending(endingEdit_);
    if (editor_ && keep)
        editor_->Commit();
    if (editor_)
        session_.SetText(editor_->Text());
    if (keep) {
        try {
            WriteCellEdit(session_);
        } catch (const ETextTooLong&) {
            // The text is longer than the field holds: the edit stays open
            // with the text, and the keyboard goes back to the editor, so
            // the user can shorten it (or press Esc) once the message that
            // the caller shows is closed. What the caller was about to do
            // (a move, a paste) does not happen.
            if (editor_ && editor_->Widget()->isVisible())
                editor_->Widget()->setFocus(Qt::OtherFocusReason);
            throw;
        } catch (const EServerUnreachable&) {
            // The database server could not be reached: the same, so that
            // the user can post again when it can (or press Esc).
            if (editor_ && editor_->Widget()->isVisible())
                editor_->Widget()->setFocus(Qt::OtherFocusReason);
            throw;
        }
    }
    CloseEditor();
}

void TDataGrid::EndEditing()
{
    EndEdit(true);
}

void TDataGrid::CancelEdit()
{
    if (!session_.IsOpen())
        return;
    if (editor_)
        editor_->Restore(session_.OriginalText());
    session_.SetText(session_.OriginalText());
    TFlagScope ending(endingEdit_);
    CancelCellEdit();
    CloseEditor();
}

void TDataGrid::OnFocusChanged(QWidget* old, QWidget* now)
{
    // The edit ends when the focus leaves the grid and its editor for
    // another control of the grid's own window (a click on a check box, Tab
    // out of the grid). It stays open when the focus goes to another
    // top-level window: a message box (the error of a refused navigator
    // Post), a dialog or a popup; once that closes the user carries on with
    // the same edit. It stays open too when the window loses activation to
    // another program (`now` is null).
    if (!session_.IsOpen() || endingEdit_ || !editor_ || !now)
        return;
    if (!InEditor(old) && old != this)
        return;
    if (now == this || InEditor(now) || isAncestorOf(now))
        return;
    if (now->window() != window())
        return;
    EndEdit(true);
}

void TDataGrid::showEvent(QShowEvent* event)
{
    if (window() != this)
        window()->installEventFilter(this);  // installing twice keeps one filter
    QAbstractScrollArea::showEvent(event);
}

void TDataGrid::hideEvent(QHideEvent* event)
{
    Guarded([&] { EndEdit(true); });
    QAbstractScrollArea::hideEvent(event);
}

// ---------------------------------------------------------------- base behaviour (string grid)

TCellContent TDataGrid::CellContent(int col, int row) const
{
    TCellContent content;
    content.text = Cells(col, row);
    return content;
}

TCellContent TDataGrid::ShownCellContent(int col, int row, qsizetype maxChars) const
{
    TCellContent content = CellContent(col, row);
    content.text = ShortenedText(content.text, maxChars);
    return content;
}

TCellStyle TDataGrid::DataCellStyle(int) const
{
    return {MakeFont(font_), ColorToQColor(font_.color), ColorToQColor(color_), Qt::AlignLeft};
}

TCellStyle TDataGrid::HeaderCellStyle(int) const
{
    return {MakeFont(fixedFont_), ColorToQColor(fixedFont_.color), ColorToQColor(fixedColor_), Qt::AlignLeft};
}

void TDataGrid::PaintFixedCellExtras(QPainter&, int, int, const QRect&) {}

bool TDataGrid::IsCheckBoxCell(int, int) const { return false; }

QString TDataGrid::WhyNotEditable(int, int) const
{
    return {}; // a string grid's cells take no edit only by its own settings
}

TEditorType TDataGrid::EditorKindFor(int col, int row)
{
    const TGridLayout layout = Layout();
    if (!options_.Contains(goEditing) || options_.Contains(goRowSelect) || col < fixedCols_ ||
        row < layout.FirstDataRow() || row > layout.LastDataRow())
        return edNone;
    return defaultEditor_;
}

bool TDataGrid::BeginCellEdit(int, int) { return true; }

QString TDataGrid::EditTextOf(int col, int row) const { return Cells(col, row); }

void TDataGrid::PrepareEditor(TInplaceEditor& editor, TEditorType kind, int)
{
    if (kind == edComboEdit) {
        auto& combo = static_cast<TComboInplaceEditor&>(editor);
        combo.DropDownCount = controlLook_.DropDownCount;
        combo.MaxLength = maxComboLength_;
        combo.KeepsUpDown = !navigation_.ComboGetUpDown;
    }
}

TTextLimit TDataGrid::EditTextLimit(int, int) const { return {}; }

void TDataGrid::CellEditorOpened(int, int) {}

void TDataGrid::WriteCellEdit(TEditSession& session)
{
    SetCells(session.Cell().col, session.Cell().row, session.Text());
    session.MarkWritten();
}

void TDataGrid::CancelCellEdit() {}

void TDataGrid::EscapeWithoutEditor() {}

void TDataGrid::ToggleCheckBoxCell(int, int) {}

void TDataGrid::MoveCurrentCell(TGridCoord target, bool extend)
{
    const TGridLayout layout = Layout();
    target.col = std::clamp(target.col, FirstDataCol(), ColCount() - 1);
    target.row = std::clamp(target.row, layout.FirstDataRow(), std::max(layout.LastDataRow(), layout.FirstDataRow()));
    SetCurrentCell(target, extend);
}

void TDataGrid::MoveRows(int delta, bool extend)
{
    MoveCurrentCell({Col(), Row() + delta}, extend);
}

void TDataGrid::UpKey(bool extend)
{
    EndEdit(true);
    MoveRows(-1, extend);
}

void TDataGrid::TabPastEnd() {}

void TDataGrid::ColumnMoved(int, int) {}
