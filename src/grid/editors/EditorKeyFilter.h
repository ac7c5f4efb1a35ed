#pragma once
// Key filters of the in-place editors: which typed characters an editor
// takes, which it refuses with a beep and which it drops silently. Plain
// functions over the editor's text, caret and selection, so the tables of
// cases run without a widget; the editors apply the verdict.

#include "GridTypes.h"

#include <QChar>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <optional>

class QKeyEvent;

enum class TKeyVerdict {
    Take,  // the editor types it
    Beep,  // refused with the system's beep (Beep())
    Drop,  // refused silently
};

// The editor as a typed character meets it.
struct TEditorTextState {
    QString text;
    int selStart = 0;   // the caret when nothing is selected
    int selLength = 0;
    int maxLength = 0;  // 0: no limit
    int length = -1;    // the text's length in maxLength's unit; -1: its UTF-16 length
};

// The character a key press types, or none for keys that type nothing
// (arrows, Delete, Home, function keys). Backspace gives '\b', Enter '\r',
// Tab '\t', Escape '\x1b'; Ctrl with a letter gives its control character
// (Ctrl+V: '\x16').
std::optional<QChar> TypedCharacter(const QKeyEvent& event);

// The verdict of a text editor of `kind` on character `ch`:
// - edNormal (and every kind without a filter of its own) takes all;
// - edPositiveNumeric: digits 0-9, Backspace, Tab, Enter, Escape; others beep;
// - edNumeric: as edPositiveNumeric, and "-" with the caret at the start of
//   a text that holds no "-"; others beep;
// - edPositiveFloat: characters Unicode classes as numbers, Backspace, Tab,
//   Enter, Escape, and the locale's decimal separator while the text holds
//   none outside the selection; others are dropped silently;
// - edFloat: as edPositiveFloat, and "-" with the caret at the start of a
//   text that holds no "-" outside the selection; a misplaced "-" beeps.
// With `ctrl` held every character passes (Ctrl+V pastes unfiltered). A
// character the kind takes is then dropped when the text has reached
// `maxLength` (its `length` counted in the limit's unit) with nothing
// selected, except Backspace, Enter and Escape.
TKeyVerdict FilterTextCharacter(TEditorType kind, QChar ch, bool ctrl, const TEditorTextState& state,
                                const QLocale& locale = QLocale());

// The verdict of the spin editor: characters Unicode classes as numbers,
// Backspace, and "-" at the start of a text that holds no "-" or whose "-"
// is selected. Every other character beeps, Ctrl held or not (the spin
// editor takes nothing from the clipboard). Enter, Tab and Escape never
// reach it: the grid takes them.
TKeyVerdict FilterSpinCharacter(QChar ch, const TEditorTextState& state);
