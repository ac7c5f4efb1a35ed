// The date and time editors. The text box carries an input mask ("0000-00-00"
// or "00:00:00", digits in every place, separators fixed), so the user
// overwrites digits and the form stays the one the field reads. Qt gives a
// masked box's text with blanks removed but separators kept ("--" when
// empty); such a text without any digit is handed back as empty.
//
// The calendar is a popup window under the cell: choosing a day (click or
// Enter) writes it as "yyyy-MM-dd" and closes it; Esc closes it without a
// change. A popup is another window, so the grid keeps the edit open while
// the calendar has the focus.

#include "DateTimeInplaceEditor.h"

#include <QCalendarWidget>
#include <QDate>
#include <QFrame>
#include <QKeyEvent>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kDateForm = QStringLiteral("yyyy-MM-dd");
const QString kTimeForm = QStringLiteral("HH:mm:ss");

bool HasDigit(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar ch) { return ch.isDigit(); });
}

} // namespace

bool CanShowInTimeEditor(TEditorType kind, const QString& text)
{
    if (text.isEmpty())
        return true;
    if (kind == edDateEdit)
        return text.size() == 10 && QDate::fromString(text, kDateForm).isValid();
    if (kind == edTimeEdit)
        return text.size() == 8 && QTime::fromString(text, kTimeForm).isValid();
    return false;
}

class TDateTimeInplaceEditor::TMaskedEdit : public TEditorLineEdit
{
public:
    TMaskedEdit(QWidget* parent, TDateTimeInplaceEditor& owner) : TEditorLineEdit(parent), owner_(owner) {}

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        TEditorLineEdit::resizeEvent(event);
        owner_.LayOutButton();
    }

private:
    TDateTimeInplaceEditor& owner_;
};

TDateTimeInplaceEditor::TDateTimeInplaceEditor(QWidget* parent, TEditorType kind)
    : kind_(kind), edit_(new TMaskedEdit(parent, *this))
{
    edit_->setInputMask(kind == edDateEdit ? QStringLiteral("0000-00-00;_") : QStringLiteral("00:00:00;_"));
    edit_->OnKey = [this](QKeyEvent* event) { return OnKey(event); };
    QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this](const QString&) { UserChanged(); });
    if (kind != edDateEdit)
        return;
    button_ = new QToolButton(edit_);
    button_->setArrowType(Qt::DownArrow);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->setCursor(Qt::ArrowCursor);
    QObject::connect(button_, &QToolButton::clicked, edit_, [this] { OpenCalendar(); });

    popup_ = new QFrame(edit_, Qt::Popup);
    popup_->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(popup_);
    layout->setContentsMargins(1, 1, 1, 1);
    calendar_ = new QCalendarWidget(popup_);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setGridVisible(true);
    layout->addWidget(calendar_);
    QObject::connect(calendar_, &QCalendarWidget::activated, edit_, [this](QDate) { CalendarChosen(); });
    QObject::connect(calendar_, &QCalendarWidget::clicked, edit_, [this](QDate) { CalendarChosen(); });
}

TDateTimeInplaceEditor::~TDateTimeInplaceEditor()
{
    if (popup_)
        popup_->hide();
    edit_->disconnect();
    edit_->hide();
    edit_->deleteLater();
}

QWidget* TDateTimeInplaceEditor::Widget() const { return edit_; }

void TDateTimeInplaceEditor::LayOutButton()
{
    if (!button_)
        return;
    const int width = std::max(14, edit_->height() * 3 / 4);
    button_->setGeometry(edit_->width() - width, 0, width, edit_->height());
    edit_->setTextMargins(0, 0, width, 0);
}

void TDateTimeInplaceEditor::Load(const QString& text, const TTextLimit&)
{
    loaded_ = text;
    touched_ = false;
    SetShownText(text);
    edit_->selectAll();
}

QString TDateTimeInplaceEditor::Text() const
{
    if (!touched_)
        return loaded_;
    const QString text = edit_->text();
    return HasDigit(text) ? text : QString();
}

void TDateTimeInplaceEditor::Restore(const QString& text)
{
    if (popup_)
        popup_->hide();
    SetShownText(text);
    loaded_ = text;
    touched_ = false;
}

void TDateTimeInplaceEditor::TypeStartingText(const QString& text)
{
    // The mask decides what goes in (digits only); the key behaves as if
    // typed into the box.
    if (text == QStringLiteral("\b"))
        edit_->backspace();
    else
        edit_->insert(text);
    UserChanged();
}

void TDateTimeInplaceEditor::SetAppearance(const QFont& font, const QColor& text, const QColor& background,
                                           Qt::Alignment alignment)
{
    edit_->SetAppearance(font, text, background, alignment);
}

bool TDateTimeInplaceEditor::KeepsKey(const QKeyEvent& event) const
{
    if (!button_)
        return false;
    if (event.key() == Qt::Key_F4)
        return true;
    return (event.modifiers() & Qt::AltModifier) && event.key() == Qt::Key_Down;
}

void TDateTimeInplaceEditor::Close()
{
    if (popup_)
        popup_->hide();
    edit_->hide();
}

bool TDateTimeInplaceEditor::CalendarOpen() const { return popup_ && popup_->isVisible(); }

void TDateTimeInplaceEditor::OpenCalendar()
{
    if (!popup_)
        return;
    const QDate shown = QDate::fromString(edit_->text(), kDateForm);
    calendar_->setSelectedDate(shown.isValid() ? shown : QDate::currentDate());
    popup_->adjustSize();
    popup_->move(edit_->mapToGlobal(QPoint(0, edit_->height())));
    popup_->show();
    calendar_->setFocus(Qt::PopupFocusReason);
}

bool TDateTimeInplaceEditor::OnKey(QKeyEvent* event)
{
    if (KeepsKey(*event)) {
        OpenCalendar();
        return true;
    }
    return false;
}

void TDateTimeInplaceEditor::SetShownText(const QString& text)
{
    loading_ = true;
    edit_->setText(text);
    loading_ = false;
}

void TDateTimeInplaceEditor::UserChanged()
{
    if (loading_)
        return;
    touched_ = true;
    if (OnTextChanged)
        OnTextChanged(Text());
}

void TDateTimeInplaceEditor::CalendarChosen()
{
    popup_->hide();
    SetShownText(calendar_->selectedDate().toString(kDateForm));
    UserChanged();
    edit_->setFocus(Qt::PopupFocusReason);
}
