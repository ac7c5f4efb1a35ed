#pragma once
// The one truth rule of boolean (ftBoolean) fields. The grid's check box,
// its toggle and the clipboard's copy all read a boolean value through
// these functions, so a box never shows one thing while a click or a copy
// takes it for the other.
//
// What a value means:
// - NULL is false;
// - a number: non-zero is true;
// - a text, blanks around it and letter case aside: "true", "yes", "y",
//   "on" and "1" are true; "false", "no", "n", "off", "0" and "" are
//   false; a text that reads as a number ("-1", "2", "0.0", in the C
//   notation SQLite writes) follows the number rule; every other text
//   ("maybe", "x") is false;
// - bytes (a blob) are false.

#include "Value.h"

#include <QString>

// True when `value` means true by the rule above.
bool BooleanValue(const TValue& value);

// The value a toggle stores: the opposite of BooleanValue(value), in the
// form the value already has:
// - a word of a true/false pair becomes its partner in the same letter
//   case ("true" <-> "false", "Y" <-> "N", "Yes" <-> "No", "ON" <-> "OFF");
//   "1" and "0" and numeric texts become "0" or "1";
// - an integer becomes 0 or 1, a float 0.0 or 1.0;
// - NULL, "", unknown texts and blobs (all false) become the integer 1.
TValue ToggledBoolean(const TValue& value);

// Reads a typed boolean text: 1 for the true words above, 0 for the false
// ones ("" excluded: it is a null value); false when `text` is neither.
bool ParseBooleanText(const QString& text, bool& result);
