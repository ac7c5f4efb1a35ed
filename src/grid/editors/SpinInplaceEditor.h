#pragma once
// The spin editor (edSpinEdit): a whole-number text box with up and down
// arrows. The grid owns one and reuses it for every cell; its limits and
// step stay until the next cell's column replaces them. Values are 64-bit.
//
// The number rules are plain functions, tested without the widget:
// - SpinValueOnOpen: how the cell's edit text opens;
// - SpinValueOfText: how the editor reads its own text for a step or for the
//   limits;
// - TSpinLimits: the step and the clamping.

#include "InplaceEditor.h"

#include <QLocale>
#include <QString>

#include <cstdint>

class QToolButton;

// The cell's edit text read as the editor opens: leading blanks skipped, an
// optional sign, then the digits up to the first character that is not a
// digit ("12.5" and "12,5" give 12). 0 when no digit follows the blanks and
// the sign. A number beyond the 64-bit range gives the nearest 64-bit value.
std::int64_t SpinValueOnOpen(const QString& text);

// The editor's own text as a number: an empty text is 0, a whole number
// (an optional "-" and decimal digits) is itself, anything else is
// `minimum`.
std::int64_t SpinValueOfText(const QString& text, std::int64_t minimum);

struct TSpinLimits {
    std::int64_t minValue = 0;
    std::int64_t maxValue = 0;
    std::int64_t increment = 1;

    // Equal limits mean no limit.
    bool Bounded() const { return minValue != maxValue; }
    // `value` held within the limits when they differ.
    std::int64_t Clamp(std::int64_t value) const;
    // `value` plus `steps` increments (negative: down), without overflow,
    // then clamped.
    std::int64_t Step(std::int64_t value, int steps) const;
};

class TSpinInplaceEditor : public TInplaceEditor
{
public:
    explicit TSpinInplaceEditor(QWidget* parent);
    ~TSpinInplaceEditor() override;

    TSpinLimits& Limits() { return limits_; }
    void SetLimits(std::int64_t minValue, std::int64_t maxValue, std::int64_t increment);

    QWidget* Widget() const override;
    // Shows SpinValueOnOpen(text); `limit` is ignored.
    void Load(const QString& text, const TTextLimit& limit) override;
    // The loaded text itself while the user has neither typed nor stepped;
    // afterwards the text shown.
    QString Text() const override;
    void Restore(const QString& text) override;
    void TypeStartingText(const QString& text) override;
    void SetAppearance(const QFont& font, const QColor& text, const QColor& background,
                       Qt::Alignment alignment) override;
    bool KeepsKey(const QKeyEvent& event) const override;
    bool AdjustedBeforeLoad() const override { return true; }

    // Adds `steps` increments to the value of the text (Up, Page Up and the
    // up arrow: 1; Down, Page Down and the down arrow: -1).
    void StepBy(int steps);
    // The value is kept (Enter, Tab, leaving the cell): once the user has
    // changed anything, the text's value is held within the limits when
    // they differ.
    void Commit() override;
    // True once the user has typed or stepped since the text was loaded.
    bool Touched() const { return touched_; }

private:
    class TSpinLineEdit;
    bool OnKey(QKeyEvent* event);
    void LayOutButtons();
    void SetShownText(const QString& text);
    void UserChanged();

    TSpinLineEdit* edit_;
    QToolButton* up_;
    QToolButton* down_;
    TSpinLimits limits_;
    QString loaded_;
    bool touched_ = false;
};
