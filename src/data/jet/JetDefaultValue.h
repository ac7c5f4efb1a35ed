#pragma once
// A column's Default Value (JetProperties.h) evaluated for a new record.

#include "JetTableDef.h"
#include "Value.h"

#include <optional>
#include <string_view>

// The value the default expression `expression` gives `column`, in the
// form the engine writes values (numbers, yes/no as 0 or 1, dates as
// "YYYY-MM-DD HH:MM:SS", currency and decimals as exact text), or NULL for
// "Null". The forms evaluated: a number, a quoted text ("..." or '...'),
// True/False/Yes/No/On/Off, a #date#, each after an optional "="; and the
// functions Date(), Now() and Time() for a date column and GenGUID() for a
// replication ID column. Nothing for any other expression, or a form the
// column's type cannot take (a text for a number column, say).
std::optional<TValue> JetDefaultValue(std::string_view expression, const TJetColumn& column);
