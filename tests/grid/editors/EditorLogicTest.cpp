// The editors' plain rules: the key filters of the text kinds and of the
// spin editor (each table run under a point-decimal and a comma-decimal
// locale), the spin editor's number reading, steps and limits, and which
// texts the date and time editors can show.

#include "DateTimeInplaceEditor.h"
#include "EditorKeyFilter.h"
#include "SpinInplaceEditor.h"

#include <QKeyEvent>
#include <QLocale>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

// In the tables, "D" stands for the locale's decimal separator and "G" for
// its thousands separator, so one table serves both locales.
QString InLocale(const char* text, const QLocale& locale)
{
    QString result = QString::fromUtf8(text);
    result.replace(QLatin1Char('D'), locale.decimalPoint());
    result.replace(QLatin1Char('G'), locale.groupSeparator());
    return result;
}

const QLocale kLocales[] = {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)};

const char* Name(TKeyVerdict verdict)
{
    switch (verdict) {
    case TKeyVerdict::Take: return "typed";
    case TKeyVerdict::Beep: return "beep";
    case TKeyVerdict::Drop: return "dropped";
    }
    return "?";
}

struct FilterCase {
    TEditorType kind;
    const char* ch;    // the character typed ("\b" Backspace, "D", "G" as above)
    const char* text;  // the editor's text before
    int selStart;      // the caret, or where the selection starts
    int selLength;
    bool ctrl;
    TKeyVerdict expected;
};

constexpr TKeyVerdict T = TKeyVerdict::Take;
constexpr TKeyVerdict B = TKeyVerdict::Beep;
constexpr TKeyVerdict X = TKeyVerdict::Drop;

const FilterCase kFilterCases[] = {
    // edNormal takes everything.
    {edNormal, "a", "", 0, 0, false, T},
    {edNormal, "-", "12", 1, 0, false, T},
    // edPositiveNumeric: digits and the editing characters; the rest beeps.
    {edPositiveNumeric, "7", "12", 2, 0, false, T},
    {edPositiveNumeric, "\b", "12", 2, 0, false, T},
    {edPositiveNumeric, "\t", "12", 2, 0, false, T},
    {edPositiveNumeric, "\r", "12", 2, 0, false, T},
    {edPositiveNumeric, "\x1b", "12", 2, 0, false, T},
    {edPositiveNumeric, "a", "12", 2, 0, false, B},
    {edPositiveNumeric, "-", "", 0, 0, false, B},
    {edPositiveNumeric, "D", "12", 2, 0, false, B},
    {edPositiveNumeric, " ", "12", 2, 0, false, B},
    {edPositiveNumeric, "\u0663", "12", 2, 0, false, B},  // an Arabic-Indic three
    {edPositiveNumeric, "a", "12", 2, 0, true, T},         // Ctrl held
    {edPositiveNumeric, "\x16", "12", 2, 0, true, T},      // Ctrl+V
    // edNumeric: "-" only at the start of a text without "-".
    {edNumeric, "-", "12", 0, 0, false, T},
    {edNumeric, "-", "12", 1, 0, false, B},
    {edNumeric, "-", "-12", 0, 0, false, B},
    {edNumeric, "-", "-12", 0, 3, false, B},  // even when the "-" is selected
    {edNumeric, "5", "-12", 3, 0, false, T},
    {edNumeric, "x", "", 0, 0, false, B},
    // edPositiveFloat: numbers and one decimal separator; the rest is
    // dropped without a beep.
    {edPositiveFloat, "5", "1", 1, 0, false, T},
    {edPositiveFloat, "\u0663", "1", 1, 0, false, T},
    {edPositiveFloat, "\u00bd", "1", 1, 0, false, T},  // a vulgar half: a number
    {edPositiveFloat, "D", "12", 2, 0, false, T},
    {edPositiveFloat, "D", "1D2", 3, 0, false, X},
    {edPositiveFloat, "D", "1D2", 0, 3, false, T},  // the separator is selected
    {edPositiveFloat, "D", "1D2", 0, 1, false, X},  // it stays outside the selection
    {edPositiveFloat, "G", "12", 2, 0, false, X},
    {edPositiveFloat, "-", "", 0, 0, false, X},
    {edPositiveFloat, "a", "1", 1, 0, false, X},
    {edPositiveFloat, "a", "1", 1, 0, true, T},
    // edFloat: as edPositiveFloat, and "-" at the start; a misplaced "-" beeps.
    {edFloat, "-", "12", 0, 0, false, T},
    {edFloat, "-", "-12", 0, 3, false, T},
    {edFloat, "-", "-12", 0, 0, false, B},
    {edFloat, "-", "12", 1, 0, false, B},
    {edFloat, "a", "12", 2, 0, false, X},
    {edFloat, "G", "12", 2, 0, false, X},
    {edFloat, "D", "-1", 2, 0, false, T},
};

struct MaxLengthCase {
    TEditorType kind;
    const char* ch;
    int selLength;
    TKeyVerdict expected;
};

// A text "1234" in an editor that takes at most 4 characters.
const MaxLengthCase kMaxLengthCases[] = {
    {edNormal, "x", 0, X},         {edPositiveNumeric, "5", 0, X}, {edNormal, "\b", 0, T},
    {edNormal, "\r", 0, T},        {edNormal, "\x1b", 0, T},       {edNormal, "\t", 0, X},
    {edNormal, "x", 1, T},         {edPositiveNumeric, "a", 0, B}, // the kind refuses first
    {edPositiveFloat, "5", 2, T},
};

struct SpinFilterCase {
    const char* ch;
    const char* text;
    int selStart, selLength;
    TKeyVerdict expected;
};

const SpinFilterCase kSpinFilterCases[] = {
    {"7", "12", 2, 0, T},   {"\u0663", "", 0, 0, T}, {"\b", "12", 2, 0, T},  {"-", "12", 0, 0, T},
    {"-", "-12", 0, 1, T},  {"-", "-12", 0, 0, B},   {"-", "12", 1, 0, B},   {"a", "12", 2, 0, B},
    {"D", "12", 2, 0, B},   {"\x16", "12", 2, 0, B}, {"\x03", "12", 0, 2, B}, {" ", "", 0, 0, B},
};

} // namespace

TEST(EditorKeyFilter, TextKindsUnderBothLocales)
{
    for (const QLocale& locale : kLocales) {
        for (const FilterCase& c : kFilterCases) {
            const QString ch = InLocale(c.ch, locale);
            const TEditorTextState state{InLocale(c.text, locale), c.selStart, c.selLength, 0};
            const TKeyVerdict verdict = FilterTextCharacter(c.kind, ch.at(0), c.ctrl, state, locale);
            EXPECT_STREQ(Name(verdict), Name(c.expected))
                << locale.name().toStdString() << " kind " << int(c.kind) << " char '" << ch.toStdString()
                << "' text '" << state.text.toStdString() << "' at " << c.selStart << "+" << c.selLength
                << (c.ctrl ? " ctrl" : "");
        }
    }
}

TEST(EditorKeyFilter, FullTextDropsAllButBackspaceEnterEscape)
{
    for (const MaxLengthCase& c : kMaxLengthCases) {
        const TEditorTextState state{QStringLiteral("1234"), c.selLength > 0 ? 0 : 4, c.selLength, 4};
        const TKeyVerdict verdict =
            FilterTextCharacter(c.kind, QString::fromUtf8(c.ch).at(0), false, state, QLocale::c());
        EXPECT_STREQ(Name(verdict), Name(c.expected)) << "kind " << int(c.kind) << " char " << c.ch;
    }
    // Ctrl held: nothing is filtered, even at the limit.
    EXPECT_EQ(FilterTextCharacter(edNormal, QChar(0x16), true, {QStringLiteral("1234"), 4, 0, 4}), TKeyVerdict::Take);
}

TEST(EditorKeyFilter, SpinEditorUnderBothLocales)
{
    for (const QLocale& locale : kLocales) {
        for (const SpinFilterCase& c : kSpinFilterCases) {
            const QString ch = InLocale(c.ch, locale);
            const TEditorTextState state{InLocale(c.text, locale), c.selStart, c.selLength, 0};
            EXPECT_STREQ(Name(FilterSpinCharacter(ch.at(0), state)), Name(c.expected))
                << locale.name().toStdString() << " char '" << ch.toStdString() << "' text '"
                << state.text.toStdString() << "'";
        }
    }
}

TEST(EditorKeyFilter, TypedCharacterOfAKeyPress)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        int expected;  // -1: the key types nothing
    };
    const Case cases[] = {
        {Qt::Key_A, Qt::NoModifier, "a", 'a'},
        {Qt::Key_Period, Qt::KeypadModifier, ".", '.'},  // the keypad's decimal key types its character
        {Qt::Key_Backspace, Qt::NoModifier, "\b", '\b'},
        {Qt::Key_Return, Qt::NoModifier, "\r", '\r'},
        {Qt::Key_Escape, Qt::NoModifier, "\x1b", 0x1b},
        {Qt::Key_V, Qt::ControlModifier, "\x16", 0x16},
        {Qt::Key_V, Qt::ControlModifier, "", 0x16},  // platforms that send no text with Ctrl
        {Qt::Key_Left, Qt::NoModifier, "", -1},
        {Qt::Key_Delete, Qt::NoModifier, "\x7f", -1},
        {Qt::Key_F2, Qt::NoModifier, "", -1},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers, QString::fromLatin1(c.text));
        const std::optional<QChar> ch = TypedCharacter(event);
        EXPECT_EQ(ch ? int(ch->unicode()) : -1, c.expected) << "key " << std::hex << c.key;
    }
}

// ---------------------------------------------------------------- spin numbers

TEST(SpinEditor, ReadingTheCellOnOpening)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const struct {
        const char* text;
        std::int64_t expected;
    } cases[] = {
        {"12", 12},   {"12.5", 12},    {"12,5", 12},  {"  7", 7},        {"-3", -3},         {"+4", 4},
        {"-3.9", -3}, {"", 0},         {"abc", 0},    {"  -x", 0},       {".5", 0},          {"7x", 7},
        {"9223372036854775807", kMax}, {"99999999999999999999", kMax},   {"-9223372036854775808", kMin},
        {"-99999999999999999999", kMin}, {"5000000000", 5000000000LL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpinValueOnOpen(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(SpinEditor, ReadingItsOwnText)
{
    const struct {
        const char* text;
        std::int64_t minimum;
        std::int64_t expected;
    } cases[] = {
        {"", 5, 0},   {"12", 5, 12},   {"-12", 5, -12}, {"-", 5, 5},       {"1-2", 5, 5},
        {"12.5", 3, 3}, {" 12", 3, 3}, {"abc", -7, -7}, {"6000000000", 0, 6000000000LL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpinValueOfText(QString::fromLatin1(c.text), c.minimum), c.expected) << c.text;
}

TEST(SpinEditor, StepsAndLimits)
{
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    const struct {
        TSpinLimits limits;
        std::int64_t value;
        int steps;
        std::int64_t expected;
    } cases[] = {
        {{0, 0, 1}, 0, 1, 1},              // equal limits: unbounded
        {{0, 0, 1}, -5, -1, -6},
        {{5, 5, 1}, 100, 1, 101},
        {{0, 10, 1}, 10, 1, 10},           // held at the maximum
        {{0, 10, 1}, 0, -1, 0},            // and at the minimum
        {{0, 10, 3}, 9, 1, 10},
        {{0, 10, 1}, 50, 0, 10},           // a value outside is brought in
        {{10, 0, 1}, 50, 0, 10},           // limits given the wrong way round
        {{0, 0, 1}, kMax, 1, kMax},        // saturates instead of wrapping
        {{0, 0, 1}, kMin, -1, kMin},
        {{0, 0, kMax}, 1, 3, kMax},
        {{0, 0, 1}, 4000000000LL, 1, 4000000001LL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.limits.Step(c.value, c.steps), c.expected)
            << c.limits.minValue << ".." << c.limits.maxValue << " by " << c.limits.increment << ": " << c.value
            << " + " << c.steps;
}

// ---------------------------------------------------------------- date and time editors

TEST(DateTimeEditor, WhatItCanShow)
{
    const struct {
        TEditorType kind;
        const char* text;
        bool expected;
    } cases[] = {
        {edDateEdit, "", true},           {edDateEdit, "2024-02-29", true},  {edDateEdit, "2023-02-29", false},
        {edDateEdit, "24-02-01", false},  {edDateEdit, "yesterday", false},  {edDateEdit, "2024-02-01 10:00:00", false},
        {edDateEdit, "0099-01-01", true}, {edTimeEdit, "", true},            {edTimeEdit, "23:59:59", true},
        {edTimeEdit, "24:00:00", false},  {edTimeEdit, "12:30", false},      {edTimeEdit, "noon", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CanShowInTimeEditor(c.kind, QString::fromLatin1(c.text)), c.expected) << c.text;
}
