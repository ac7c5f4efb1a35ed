// The combo editor over Qt's editable combo box, set up so that it behaves
// as the grid's editor: no completion (a typed "U" stays "U"), no insertion
// of typed texts into the list, no frame, and the combo keeps the keyboard
// focus itself (Qt hands the keys to its line edit), so the grid's key
// filter on the combo sees Enter, Tab, Esc, Up and Down first. Loading the
// list and the text is not a change of the user's; typing into it or
// choosing an entry is.

#include "ComboInplaceEditor.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPalette>
#include <QStyle>

#include <limits>

TComboInplaceEditor::TComboInplaceEditor(QWidget* parent) : combo_(new QComboBox(parent))
{
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setCompleter(nullptr);
    combo_->setFrame(false);
    combo_->setDuplicatesEnabled(true);
    combo_->hide();
    QObject::connect(combo_, &QComboBox::editTextChanged, combo_, [this](const QString& text) {
        if (loading_)
            return;
        touched_ = true;
        if (OnTextChanged)
            OnTextChanged(text);
    });
}

TComboInplaceEditor::~TComboInplaceEditor()
{
    combo_->disconnect();
    combo_->hide();
    combo_->deleteLater();
}

QWidget* TComboInplaceEditor::Widget() const { return combo_; }

void TComboInplaceEditor::Load(const QString& text, const TTextLimit&)
{
    loading_ = true;
    combo_->hidePopup();
    combo_->clear();
    combo_->addItems(Items);
    combo_->setMaxVisibleItems(DropDownCount > 0 ? DropDownCount : 8);
    // The list is at least as wide as its longest entry, so a narrow
    // column does not cut the entries short.
    QAbstractItemView* list = combo_->view();
    list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() +
                          list->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    combo_->lineEdit()->setMaxLength(MaxLength > 0 ? std::max(MaxLength, int(text.size()))
                                                   : std::numeric_limits<int>::max());
    combo_->setCurrentIndex(combo_->findText(text, Qt::MatchExactly));
    combo_->setEditText(text);
    combo_->lineEdit()->selectAll();
    loaded_ = text;
    touched_ = false;
    loading_ = false;
}

QString TComboInplaceEditor::Text() const { return touched_ ? combo_->currentText() : loaded_; }

void TComboInplaceEditor::Restore(const QString& text)
{
    loading_ = true;
    combo_->hidePopup();
    combo_->setCurrentIndex(combo_->findText(text, Qt::MatchExactly));
    combo_->setEditText(text);
    loaded_ = text;
    touched_ = false;
    loading_ = false;
}

void TComboInplaceEditor::TypeStartingText(const QString& text)
{
    if (text == QStringLiteral("\b"))
        combo_->lineEdit()->backspace();
    else
        combo_->lineEdit()->insert(text);
}

void TComboInplaceEditor::SetAppearance(const QFont& font, const QColor& text, const QColor& background,
                                        Qt::Alignment alignment)
{
    combo_->setFont(font);
    QPalette colours = combo_->palette();
    colours.setColor(QPalette::Text, text);
    colours.setColor(QPalette::Base, background);
    combo_->setPalette(colours);
    combo_->lineEdit()->setPalette(colours);
    combo_->lineEdit()->setAlignment(alignment | Qt::AlignVCenter);
}

bool TComboInplaceEditor::KeepsKey(const QKeyEvent& event) const
{
    // Alt+Down, Alt+Up and F4 open or close the list: the combo's keys.
    if (event.key() == Qt::Key_F4)
        return true;
    if (KeepsUpDown && !(event.modifiers() & Qt::AltModifier))
        return event.key() == Qt::Key_Down || event.key() == Qt::Key_Up;
    return (event.modifiers() & Qt::AltModifier) && (event.key() == Qt::Key_Down || event.key() == Qt::Key_Up);
}

void TComboInplaceEditor::Close()
{
    combo_->hidePopup();
    combo_->hide();
}

bool TComboInplaceEditor::ListOpen() const
{
    return combo_->view() && combo_->view()->isVisible();
}

void TComboInplaceEditor::OpenList()
{
    combo_->showPopup();
}
