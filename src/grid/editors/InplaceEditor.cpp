// The in-place editors. The plain text editor is a frameless line edit; its
// length limit is the field's size in the unit the field's storage counts
// (TTextLengthValidator holds it), but never less than the text it loads,
// and none at all for fields without a size. Its key filter looks at every
// key press before the line edit does: a character the kind refuses is not
// typed, with a beep or silently (EditorKeyFilter.h); keys that type nothing
// and characters typed with Ctrl held act as usual.

#include "InplaceEditor.h"

#include "DateTimeInplaceEditor.h"
#include "EditorKeyFilter.h"
#include "TextLengthValidator.h"

#include "Beep.h"

#include <QKeyEvent>
#include <QPalette>

#include <algorithm>
#include <limits>

void RefuseKey()
{
    Beep();
}

TEditorTextState TextStateOf(const QLineEdit& edit, const TTextLimit& limit)
{
    TEditorTextState state;
    state.text = edit.text();
    state.selStart = edit.hasSelectedText() ? int(edit.selectionStart()) : edit.cursorPosition();
    state.selLength = int(edit.selectedText().size());
    if (limit.Limited()) {
        state.maxLength = limit.size;
        state.length = int(limit.Length(state.text));
    }
    return state;
}

bool TInplaceEditor::KeepsKey(const QKeyEvent&) const { return false; }

void TInplaceEditor::Close()
{
    Widget()->hide();
}

void TInplaceEditor::Place(const QRect& rect)
{
    QWidget* widget = Widget();
    widget->setGeometry(rect);
    widget->show();
    widget->setFocus(Qt::OtherFocusReason);
}

// ---------------------------------------------------------------- TEditorLineEdit

TEditorLineEdit::TEditorLineEdit(QWidget* parent) : QLineEdit(parent)
{
    setFrame(false);
    hide();
}

void TEditorLineEdit::SetAppearance(const QFont& font, const QColor& text, const QColor& background,
                                    Qt::Alignment alignment)
{
    setFont(font);
    QPalette colours = palette();
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::Base, background);
    setPalette(colours);
    setAlignment(alignment | Qt::AlignVCenter);
}

void TEditorLineEdit::keyPressEvent(QKeyEvent* event)
{
    if (OnKey && OnKey(event))
        return;
    QLineEdit::keyPressEvent(event);
}

// ---------------------------------------------------------------- TTextInplaceEditor

TTextInplaceEditor::TTextInplaceEditor(QWidget* parent, TEditorType kind)
    : edit_(new TEditorLineEdit(parent)), validator_(new TTextLengthValidator(edit_)), kind_(kind)
{
    edit_->setValidator(validator_);
    edit_->OnKey = [this](QKeyEvent* event) { return FilterKey(event); };
    QObject::connect(edit_, &QLineEdit::textChanged, edit_, [this](const QString& text) {
        if (!loading_ && OnTextChanged)
            OnTextChanged(text);
    });
}

TTextInplaceEditor::~TTextInplaceEditor()
{
    // The grid may be closing while the editor has the focus; leave it
    // quietly.
    edit_->disconnect();
    edit_->hide();
    edit_->deleteLater();
}

QWidget* TTextInplaceEditor::Widget() const { return edit_; }

void TTextInplaceEditor::Load(const QString& text, const TTextLimit& limit)
{
    loading_ = true;
    // Never shorter than the text loaded: a stored value longer than the
    // field's size (SQLite does not enforce sizes) must come back whole
    // when the user leaves the cell without typing. The validator counts
    // in the field's unit; the line edit's own limit (UTF-16 units) stays
    // off.
    validator_->Reset(text, limit);
    edit_->setMaxLength(std::numeric_limits<int>::max());
    edit_->setText(text);
    edit_->selectAll();
    loading_ = false;
}

QString TTextInplaceEditor::Text() const { return edit_->text(); }

void TTextInplaceEditor::Restore(const QString& text)
{
    loading_ = true;
    validator_->Reset(text, validator_->Limit());
    edit_->setText(text);
    loading_ = false;
}

void TTextInplaceEditor::TypeStartingText(const QString& text)
{
    // The starting key meets the same filter as every later one.
    const QChar ch = text.isEmpty() ? QChar() : text.at(0);
    const TKeyVerdict verdict = FilterTextCharacter(kind_, ch, false, TextStateOf(*edit_, validator_->Limit()));
    if (verdict == TKeyVerdict::Beep)
        RefuseKey();
    if (verdict != TKeyVerdict::Take)
        return;
    if (text == QStringLiteral("\b"))
        edit_->backspace();
    else
        edit_->insert(text);
}

void TTextInplaceEditor::SetAppearance(const QFont& font, const QColor& text, const QColor& background,
                                       Qt::Alignment alignment)
{
    edit_->SetAppearance(font, text, background, alignment);
}

bool TTextInplaceEditor::FilterKey(QKeyEvent* event)
{
    const std::optional<QChar> ch = TypedCharacter(*event);
    if (!ch)
        return false;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const TKeyVerdict verdict = FilterTextCharacter(kind_, *ch, ctrl, TextStateOf(*edit_, validator_->Limit()));
    if (verdict == TKeyVerdict::Take)
        return false;
    if (verdict == TKeyVerdict::Beep)
        RefuseKey();
    return true;
}

// ---------------------------------------------------------------- choosing

std::unique_ptr<TInplaceEditor> CreateInplaceEditor(TEditorType kind, QWidget* parent, const QString& text)
{
    if ((kind == edDateEdit || kind == edTimeEdit) && CanShowInTimeEditor(kind, text))
        return std::make_unique<TDateTimeInplaceEditor>(parent, kind);
    return std::make_unique<TTextInplaceEditor>(parent, kind);
}
