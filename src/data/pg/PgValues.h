#pragma once
// Values between a server's text form and TValue, one kind of column at a
// time. The session runs with DateStyle ISO, TimeZone UTC, shortest exact
// floats and hex bytea (PgConnection.cpp), so each text form is fixed:
//
//   integer kinds      Integer
//   numeric            Text, the server's digits as they are ("12.50")
//   real, double       Float, exact (the server prints the shortest text
//                      that reads back to the same number)
//   money              Text, the exact amount with four decimals (Currency.h),
//                      read from the server's text in the C locale
//                      (lc_monetary is C for the session: "-$1,234.56")
//   boolean            Integer 0 or 1
//   date, time,        Text as the server prints it ("2024-02-29",
//   timestamp          "13:45:00.25", "2024-02-29 13:45:00.123456")
//   timestamptz        Text in the user's time zone (the TZ environment
//                      variable or the system's), microseconds kept
//   char, varchar, text  Text
//   bytea              Blob
//   anything else      Text, the server's own text; such columns are
//                      read-only

#include "Exception.h"
#include "Value.h"

#include <optional>
#include <string>
#include <string_view>

enum class TPgKind {
    Integer, Numeric, Float, Money, Boolean, Date, Time, Timestamp, TimestampTz, Text, Bytea, Other
};

// The kind of a column of the base type `typeName` (pg_type.typname).
TPgKind PgKindOfType(std::string_view typeName);

// A column as the value conversions need it.
struct TPgValueColumn {
    std::string name;
    TPgKind kind = TPgKind::Other;
    int precision = 0;   // numeric: declared precision (0: none)
    int scale = 0;       // numeric: declared scale; money: decimals kept
};

// The value of the server text `text` of a column.
TValue PgValueFromText(const TPgValueColumn& column, std::string_view text);

// The exact amount text (Currency.h: "-1234.5600") of the server's text of
// a money value ("-$1,234.56"), written into `out`.
const std::string& PgMoneyExactText(std::string_view text, std::string& out);

// The text to send for `value` (nullopt: NULL). Throws EDatabaseError when
// the column cannot keep the value exactly (a numeric with more decimals
// than its scale, an amount with more decimals than money keeps).
std::optional<std::string> PgTextOfValue(const TPgValueColumn& column, const TValue& value);

// The expression that reads the column `quotedName` in a SELECT list, and
// the one that takes the parameter `$n` in a write: money is written
// through numeric, so that the amount's text never depends on the server's
// money format (reading it as numeric would cost the server a division a
// row).
std::string PgSelectExpression(const TPgValueColumn& column, const std::string& quotedName);
std::string PgParameterExpression(const TPgValueColumn& column, int n);

// `name` in double quotes, embedded quotes doubled.
std::string PgQuoteName(std::string_view name);

// Local time text "YYYY-MM-DD HH:MM:SS[.f...]" of the UTC text the server
// prints ("... +00"), and back; texts that are not such times come back
// unchanged ("infinity").
std::string UtcToLocalText(std::string_view utc);
std::string LocalToUtcText(std::string_view local);
