// The spin editor. It is a frameless line edit with two small arrow buttons
// at its right edge, inside the cell.
//
// Reading numbers. On opening, the cell's edit text is read loosely
// (SpinValueOnOpen), so "12.5" shows 12 and a text without digits shows 0.
// For a step the editor reads its own text strictly (SpinValueOfText): empty
// is 0, a text that is not a whole number is the minimum. Steps saturate at
// the 64-bit range instead of wrapping, and are held within the limits when
// the limits differ.
//
// Unchanged means unchanged: until the user types or steps, Text() gives
// back the loaded edit text itself, so opening a cell that holds 12.5 and
// leaving it writes nothing and the stored 12.5 stays. Once the user has
// typed or stepped, the whole number shown is the value, and Enter or Tab
// (any way of keeping the value) first holds it within the limits.

#include "SpinInplaceEditor.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// Appends decimal digit `digit` to `value` (negative values grow down),
// saturating at the 64-bit range.
std::int64_t AppendDigit(std::int64_t value, int digit, bool negative)
{
    if (negative) {
        if (value < (kMin + digit) / 10)
            return kMin;
        return value * 10 - digit;
    }
    if (value > (kMax - digit) / 10)
        return kMax;
    return value * 10 + digit;
}

} // namespace

std::int64_t SpinValueOnOpen(const QString& text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    std::int64_t value = 0;
    for (; i < text.size() && text.at(i).digitValue() >= 0; ++i)
        value = AppendDigit(value, text.at(i).digitValue(), negative);
    return value;
}

std::int64_t SpinValueOfText(const QString& text, std::int64_t minimum)
{
    if (text.isEmpty())
        return 0;
    const bool negative = text.at(0) == u'-';
    const int first = negative ? 1 : 0;
    if (first >= text.size())
        return minimum;
    std::int64_t value = 0;
    for (int i = first; i < text.size(); ++i) {
        const int digit = text.at(i).digitValue();
        if (digit < 0)
            return minimum;
        value = AppendDigit(value, digit, negative);
    }
    return value;
}

std::int64_t TSpinLimits::Clamp(std::int64_t value) const
{
    if (!Bounded())
        return value;
    const std::int64_t low = std::min(minValue, maxValue);
    const std::int64_t high = std::max(minValue, maxValue);
    return value < low ? low : (value > high ? high : value);
}

std::int64_t TSpinLimits::Step(std::int64_t value, int steps) const
{
    std::int64_t delta = 0;
    if (__builtin_mul_overflow(increment, std::int64_t(steps), &delta))
        delta = (increment < 0) == (steps < 0) ? kMax : kMin;
    std::int64_t result = 0;
    if (__builtin_add_overflow(value, delta, &result))
        result = delta > 0 ? kMax : kMin;
    return Clamp(result);
}

// ---------------------------------------------------------------- the widget

class TSpinInplaceEditor::TSpinLineEdit : public TEditorLineEdit
{
public:
    TSpinLineEdit(QWidget* parent, TSpinInplaceEditor& owner) : TEditorLineEdit(parent), owner_(owner)
    {
        // Nothing comes in from the clipboard: no menu, no middle-click.
        setContextMenuPolicy(Qt::NoContextMenu);
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        TEditorLineEdit::resizeEvent(event);
        owner_.LayOutButtons();
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::MiddleButton) {
            event->accept();
            return;
        }
        TEditorLineEdit::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::MiddleButton) {
            event->accept();
            return;
        }
        TEditorLineEdit::mouseReleaseEvent(event);
    }

private:
    TSpinInplaceEditor& owner_;
};

TSpinInplaceEditor::TSpinInplaceEditor(QWidget* parent)
    : edit_(new TSpinLineEdit(parent, *this)), up_(new QToolButton(edit_)), down_(new QToolButton(edit_))
{
    for (QToolButton* button : {up_, down_}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setAutoRaise(false);
        button->setCursor(Qt::ArrowCursor);
    }
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    QObject::connect(up_, &QToolButton::clicked, edit_, [this] { StepBy(1); });
    QObject::connect(down_, &QToolButton::clicked, edit_, [this] { StepBy(-1); });
    edit_->OnKey = [this](QKeyEvent* event) { return OnKey(event); };
    QObject::connect(edit_, &QLineEdit::textEdited, edit_, [this](const QString&) { UserChanged(); });
}

TSpinInplaceEditor::~TSpinInplaceEditor()
{
    edit_->disconnect();
    edit_->hide();
    edit_->deleteLater();
}

void TSpinInplaceEditor::LayOutButtons()
{
    const int width = std::max(12, edit_->height() * 2 / 3);
    const int half = edit_->height() / 2;
    up_->setGeometry(edit_->width() - width, 0, width, half);
    down_->setGeometry(edit_->width() - width, half, width, edit_->height() - half);
    edit_->setTextMargins(0, 0, width, 0);
}

void TSpinInplaceEditor::SetLimits(std::int64_t minValue, std::int64_t maxValue, std::int64_t increment)
{
    limits_ = {minValue, maxValue, increment};
}

QWidget* TSpinInplaceEditor::Widget() const { return edit_; }

void TSpinInplaceEditor::Load(const QString& text, const TTextLimit&)
{
    loaded_ = text;
    touched_ = false;
    SetShownText(QString::number(SpinValueOnOpen(text)));
    edit_->setMaxLength(std::numeric_limits<int>::max());
    edit_->selectAll();
}

QString TSpinInplaceEditor::Text() const { return touched_ ? edit_->text() : loaded_; }

void TSpinInplaceEditor::Restore(const QString& text)
{
    SetShownText(QString::number(SpinValueOnOpen(text)));
    loaded_ = text;
    touched_ = false;
}

void TSpinInplaceEditor::TypeStartingText(const QString& text)
{
    const QChar ch = text.isEmpty() ? QChar() : text.at(0);
    if (FilterSpinCharacter(ch, TextStateOf(*edit_)) != TKeyVerdict::Take) {
        RefuseKey();
        return;
    }
    if (ch == u'\b')
        edit_->backspace();
    else
        edit_->insert(text);
    UserChanged();
}

void TSpinInplaceEditor::SetAppearance(const QFont& font, const QColor& text, const QColor& background,
                                       Qt::Alignment alignment)
{
    edit_->SetAppearance(font, text, background, alignment);
}

bool TSpinInplaceEditor::KeepsKey(const QKeyEvent& event) const
{
    switch (event.key()) {
    case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_PageUp: case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

void TSpinInplaceEditor::StepBy(int steps)
{
    const std::int64_t value = SpinValueOfText(edit_->text(), limits_.minValue);
    SetShownText(QString::number(limits_.Step(value, steps)));
    edit_->selectAll();
    UserChanged();
}

void TSpinInplaceEditor::Commit()
{
    if (!touched_ || !limits_.Bounded())
        return;
    const std::int64_t value = SpinValueOfText(edit_->text(), limits_.minValue);
    SetShownText(QString::number(limits_.Clamp(value)));
}

bool TSpinInplaceEditor::OnKey(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up: case Qt::Key_PageUp:
        StepBy(1);
        return true;
    case Qt::Key_Down: case Qt::Key_PageDown:
        StepBy(-1);
        return true;
    default:
        break;
    }
    const std::optional<QChar> ch = TypedCharacter(*event);
    if (!ch)
        return false;
    if (FilterSpinCharacter(*ch, TextStateOf(*edit_)) == TKeyVerdict::Take)
        return false;  // typed by the line edit; textEdited marks the change
    RefuseKey();
    return true;
}

void TSpinInplaceEditor::SetShownText(const QString& text)
{
    edit_->setText(text);
}

void TSpinInplaceEditor::UserChanged()
{
    touched_ = true;
    if (OnTextChanged)
        OnTextChanged(edit_->text());
}
