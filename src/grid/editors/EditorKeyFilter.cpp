// Key filters. A key press is first turned into the character it types
// (TypedCharacter); keys that type nothing are never filtered. The text
// kinds then decide by kind: the whole-number kinds refuse with a beep, the
// float kinds drop silently (a misplaced "-" in edFloat beeps), and a
// character that passes is still dropped once the text is full. "Outside the
// selection" rules look at the text as it would be after the selection is
// replaced, since typing replaces it.

#include "EditorKeyFilter.h"

#include <QKeyEvent>

namespace {

constexpr QChar kBackspace(u'\b');
constexpr QChar kTab(u'\t');
constexpr QChar kEnter(u'\r');
constexpr QChar kEscape(u'\x1b');
constexpr QChar kMinus(u'-');

bool IsEditingControl(QChar ch)
{
    return ch == kBackspace || ch == kTab || ch == kEnter || ch == kEscape;
}

// The text without its selected part.
QString Unselected(const TEditorTextState& state)
{
    QString rest = state.text;
    if (state.selLength > 0)
        rest.remove(state.selStart, state.selLength);
    return rest;
}

QChar DecimalSeparator(const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

TKeyVerdict KindVerdict(TEditorType kind, QChar ch, const TEditorTextState& state, const QLocale& locale)
{
    switch (kind) {
    case edPositiveNumeric:
        return (ch >= u'0' && ch <= u'9') || IsEditingControl(ch) ? TKeyVerdict::Take : TKeyVerdict::Beep;
    case edNumeric:
        if ((ch >= u'0' && ch <= u'9') || IsEditingControl(ch))
            return TKeyVerdict::Take;
        if (ch == kMinus && state.selStart == 0 && !state.text.contains(kMinus))
            return TKeyVerdict::Take;
        return TKeyVerdict::Beep;
    case edPositiveFloat:
    case edFloat:
        if (ch.isNumber() || IsEditingControl(ch))
            return TKeyVerdict::Take;
        if (ch == DecimalSeparator(locale))
            return Unselected(state).contains(ch) ? TKeyVerdict::Drop : TKeyVerdict::Take;
        if (kind == edFloat && ch == kMinus)
            return state.selStart == 0 && !Unselected(state).contains(kMinus) ? TKeyVerdict::Take : TKeyVerdict::Beep;
        return TKeyVerdict::Drop;
    default:
        return TKeyVerdict::Take;
    }
}

} // namespace

std::optional<QChar> TypedCharacter(const QKeyEvent& event)
{
    switch (event.key()) {
    case Qt::Key_Backspace: return kBackspace;
    case Qt::Key_Tab: case Qt::Key_Backtab: return kTab;
    case Qt::Key_Return: case Qt::Key_Enter: return kEnter;
    case Qt::Key_Escape: return kEscape;
    case Qt::Key_Delete: return std::nullopt;
    default: break;
    }
    // Ctrl with a letter types its control character, whatever text the
    // platform sends with it.
    if ((event.modifiers() & Qt::ControlModifier) && event.key() >= Qt::Key_A && event.key() <= Qt::Key_Z)
        return QChar(char16_t(event.key() - Qt::Key_A + 1));
    const QString text = event.text();
    if (text.isEmpty())
        return std::nullopt;
    const QChar ch = text.at(0);
    if (ch.isPrint())
        return ch;
    return ch.unicode() < 0x20 ? std::optional<QChar>(ch) : std::nullopt;
}

TKeyVerdict FilterTextCharacter(TEditorType kind, QChar ch, bool ctrl, const TEditorTextState& state,
                                const QLocale& locale)
{
    if (ctrl)
        return TKeyVerdict::Take;
    const TKeyVerdict verdict = KindVerdict(kind, ch, state, locale);
    if (verdict != TKeyVerdict::Take)
        return verdict;
    const qsizetype length = state.length >= 0 ? state.length : state.text.size();
    const bool full = state.maxLength > 0 && length >= state.maxLength && state.selLength == 0;
    if (full && ch != kBackspace && ch != kEnter && ch != kEscape)
        return TKeyVerdict::Drop;
    return TKeyVerdict::Take;
}

TKeyVerdict FilterSpinCharacter(QChar ch, const TEditorTextState& state)
{
    if (ch.isNumber() || ch == kBackspace)
        return TKeyVerdict::Take;
    if (ch == kMinus && state.selStart == 0 && !Unselected(state).contains(kMinus))
        return TKeyVerdict::Take;
    return TKeyVerdict::Beep;
}
