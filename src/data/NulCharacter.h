#pragma once
// A NUL character (code 0) in a text given to a field. No field stores one
// faithfully: a text would be cut at it by every program that reads the
// file, and a number is no number with it. A cut at the NUL would drop the
// rest of the user's text without a word, so a value holding one is refused
// with a message that says why.

#include <QString>

#include <string>

// True when `text` holds a NUL character.
bool HoldsNulCharacter(const QString& text);

// The refusal of a value holding a NUL character for the field `fieldName`.
std::string NulCharacterMessage(const QString& fieldName);

// The refusal of a paste into a cell editor of a text holding one.
inline constexpr const char* kNulCharacterPasteMessage =
    "The text on the clipboard holds a NUL character (code 0), which no field can store. Nothing was pasted.";
