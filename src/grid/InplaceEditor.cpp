// The in-place editors. The plain text editor is a frameless line edit; its
// length limit is the field's size, but never less than the text it loads,
// and none at all for fields without a size.

#include "InplaceEditor.h"

#include <QLineEdit>
#include <QPalette>

#include <algorithm>
#include <limits>

void TInplaceEditor::Place(const QRect& rect)
{
    QWidget* widget = Widget();
    widget->setGeometry(rect);
    widget->show();
    widget->setFocus(Qt::OtherFocusReason);
}

TTextInplaceEditor::TTextInplaceEditor(QWidget* parent) : edit_(new QLineEdit(parent))
{
    edit_->setFrame(false);
    edit_->hide();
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

void TTextInplaceEditor::Load(const QString& text, int maxLength)
{
    loading_ = true;
    // Never shorter than the text loaded: a stored value longer than the
    // field's size (SQLite does not enforce sizes) must come back whole
    // when the user leaves the cell without typing.
    const int limit = maxLength > 0 ? std::max(maxLength, int(text.size())) : std::numeric_limits<int>::max();
    edit_->setMaxLength(limit);
    edit_->setText(text);
    edit_->selectAll();
    loading_ = false;
}

QString TTextInplaceEditor::Text() const { return edit_->text(); }

void TTextInplaceEditor::Restore(const QString& text)
{
    loading_ = true;
    edit_->setText(text);
    loading_ = false;
}

void TTextInplaceEditor::TypeStartingText(const QString& text)
{
    if (text == QStringLiteral("\b"))
        edit_->backspace();
    else
        edit_->insert(text);
}

void TTextInplaceEditor::SetAppearance(const QFont& font, const QColor& text, const QColor& background,
                                       Qt::Alignment alignment)
{
    edit_->setFont(font);
    QPalette palette = edit_->palette();
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Base, background);
    edit_->setPalette(palette);
    edit_->setAlignment(alignment | Qt::AlignVCenter);
}

std::unique_ptr<TInplaceEditor> CreateInplaceEditor(TEditorType kind, QWidget* parent)
{
    (void)kind;
    return std::make_unique<TTextInplaceEditor>(parent);
}
