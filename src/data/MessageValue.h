#pragma once
// How an error message quotes a value that the user gave (a typed or pasted
// text): at most kMessageValueLength characters of it, followed by "…" when
// the value is longer. A message about a huge value thus stays short enough
// for a message box to lay it out at once, and the message's own words are
// never lost behind the value. A cut never splits a character (a surrogate
// pair counts as one).

#include <QString>

#include <string>

inline constexpr int kMessageValueLength = 200;

// The value as a message quotes it, as UTF-8 for FormatMessage.
std::string MessageValue(const QString& value);
