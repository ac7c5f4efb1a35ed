/*
 * Converts column values between the server's text form and TValue, one column kind at a time.
 * PgKindOfType picks a TPgKind from a base type name. PgValueFromText reads a column's text by
 * that kind, and PgTextOfValue builds the text sent back, throwing EDatabaseError when a numeric
 * or money value would lose decimals. Timestamps with a time zone are UTC text on the wire and
 * local text in TValue; both directions share the timestamp reader and writer in the unnamed
 * namespace.
 */
#include "PgValues.h"

#include "Currency.h"
#include "Decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace {

// Writes NaN and the infinities in the server's spelling rather than to_chars' "nan" and "inf".
// Other values get to_chars' shortest text that reads back to the same double, so 0.1 gives "0.1".
std::string FloatText(double v)
{
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Infinity" : "-Infinity";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    return std::string(buffer, result.ptr);
}

// Gives the value of a hex digit in either case, or -1 for any other character.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reads "YYYY-MM-DD HH:MM:SS[.ffffff]" at the start of `text` into `tm` and
// `fraction` (the digits after the point); the rest goes to `rest`.
bool ReadTimestamp(std::string_view text, std::tm& tm, std::string& fraction, std::string_view& rest)
{
    int y, mo, d, h, mi, s, used = 0;
    const std::string head(text.substr(0, 19));
    // %n does not count toward sscanf's result, so the check also needs exactly 19 characters
    // consumed: "2024-02-29 13:45:00" passes, while "2024-2-29 13:45:00" does not.
    if (std::sscanf(head.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6 || used != 19) {
        // A date alone.
        const std::string dateHead(text.substr(0, 10));
        // A date alone must be the whole text, so "2024-02-29" reads as midnight of that day.
        if (text.size() != 10 || std::sscanf(dateHead.c_str(), "%4d-%2d-%2d%n", &y, &mo, &d, &used) != 3 || used != 10)
            return false;
        h = mi = s = 0;
    }
    tm = {};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // For "2024-02-29 13:45:00.25+00" this leaves ".25+00". The fraction step below then gives
    // fraction "25" and rest "+00".
    rest = text.size() > 19 ? text.substr(19) : std::string_view();
    fraction.clear();
    if (!rest.empty() && rest[0] == '.') {
        std::size_t i = 1;
        while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9')
            ++i;
        fraction = std::string(rest.substr(1, i - 1));
        rest = rest.substr(i);
    }
    return true;
}

std::string TimestampText(const std::tm& tm, const std::string& fraction)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return std::string(buffer) + (fraction.empty() ? "" : "." + fraction);
}

} // namespace

std::string PgQuoteName(std::string_view name)
{
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

TPgKind PgKindOfType(std::string_view t)
{
    if (t == "int2" || t == "int4" || t == "int8")
        return TPgKind::Integer;
    if (t == "numeric")
        return TPgKind::Numeric;
    if (t == "float4" || t == "float8")
        return TPgKind::Float;
    if (t == "money")
        return TPgKind::Money;
    if (t == "bool")
        return TPgKind::Boolean;
    if (t == "date")
        return TPgKind::Date;
    if (t == "time")
        return TPgKind::Time;
    if (t == "timestamp")
        return TPgKind::Timestamp;
    if (t == "timestamptz")
        return TPgKind::TimestampTz;
    if (t == "bpchar" || t == "varchar" || t == "text")
        return TPgKind::Text;
    if (t == "bytea")
        return TPgKind::Bytea;
    return TPgKind::Other;
}

std::string UtcToLocalText(std::string_view utc)
{
    std::tm tm;
    std::string fraction;
    std::string_view rest;
    // Only a time ending exactly in "+00" is converted. "infinity" or an offset such as "+05:30"
    // comes back unchanged. timegm reads tm as UTC, and localtime_r gives the user's zone.
    if (!ReadTimestamp(utc, tm, fraction, rest) || rest != "+00")
        return std::string(utc);
    const std::time_t t = timegm(&tm);
    std::tm local{};
    if (!localtime_r(&t, &local))
        return std::string(utc);
    return TimestampText(local, fraction);
}

std::string LocalToUtcText(std::string_view local)
{
    std::tm tm;
    std::string fraction;
    std::string_view rest;
    if (!ReadTimestamp(local, tm, fraction, rest) || !rest.empty())
        return std::string(local);
    // -1 lets mktime decide whether daylight saving applies at that local time. The result is
    // written as UTC with "+00", so the server does not apply a zone of its own.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    std::tm utc{};
    if (!gmtime_r(&t, &utc))
        return std::string(local);
    return TimestampText(utc, fraction) + "+00";
}

const std::string& PgMoneyExactText(std::string_view text, std::string& out)
{
    // The server's money text in the C locale ("-$1,234.56"): the digits,
    // the sign and the point, written with four decimals.
    out.clear();
    // Keeps only digits, the point and the minus sign. "-$1,234.56" becomes "-1234.56"; the point
    // is at 5 with 2 decimals, so "00" is appended, giving "-1234.5600". "$5" becomes "5.0000".
    // Text with more than four decimals is kept as is.
    for (char ch : text)
        if ((ch >= '0' && ch <= '9') || ch == '.' || ch == '-')
            out += ch;
    const std::size_t point = out.find('.');
    const std::size_t decimals = point == std::string::npos ? 0 : out.size() - point - 1;
    if (point == std::string::npos)
        out += '.';
    if (decimals < 4)
        out.append(4 - decimals, '0');
    return out;
}

TValue PgValueFromText(const TPgValueColumn& column, std::string_view text)
{
    switch (column.kind) {
    case TPgKind::Integer: {
        std::int64_t v = 0;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        if (r.ec == std::errc() && r.ptr == text.data() + text.size())
            return TValue::Integer(v);
        return TValue::Text(text);
    }
    case TPgKind::Float:
        // strtod also reads the "NaN" and "Infinity" the server prints.
        return TValue::Float(std::strtod(std::string(text).c_str(), nullptr));
    case TPgKind::Boolean:
        // The server prints booleans as "t" or "f"; any other text reads as 0.
        return TValue::Integer(text == "t" ? 1 : 0);
    case TPgKind::Money: {
        std::string exact;
        return TValue::Text(PgMoneyExactText(text, exact));
    }
    case TPgKind::TimestampTz:
        return TValue::Text(UtcToLocalText(text));
    case TPgKind::Bytea: {
        // "\x0aff" gives the two bytes 0x0a and 0xff. The loop stops before an odd last digit, so
        // that digit is dropped. Text without the "\x" prefix is kept as raw bytes.
        if (text.size() >= 2 && text[0] == '\\' && text[1] == 'x') {
            std::string bytes;
            bytes.reserve((text.size() - 2) / 2);
            for (std::size_t i = 2; i + 1 < text.size(); i += 2)
                bytes += char(HexDigit(text[i]) * 16 + HexDigit(text[i + 1]));
            return TValue::Blob(bytes);
        }
        return TValue::Blob(text);
    }
    default:
        return TValue::Text(text);
    }
}

std::optional<std::string> PgTextOfValue(const TPgValueColumn& column, const TValue& value)
{
    if (value.IsNull())
        return std::nullopt;
    // Numbers are sent as their own text for every column kind, except boolean columns, which get
    // "true" for any nonzero value.
    if (value.Kind() == TValueKind::Integer) {
        if (column.kind == TPgKind::Boolean)
            return std::string(value.AsInteger() ? "true" : "false");
        return std::to_string(value.AsInteger());
    }
    if (value.Kind() == TValueKind::Float) {
        if (column.kind == TPgKind::Boolean)
            return std::string(value.AsFloat() != 0 ? "true" : "false");
        return FloatText(value.AsFloat());
    }
    const std::string text(value.AsBytes());
    switch (column.kind) {
    case TPgKind::Numeric: {
        const std::optional<std::string> exact = CanonicalDecimal(text);
        // When CanonicalDecimal yields nothing, the text is sent unchanged and the server accepts
        // or refuses it.
        if (!exact)
            return text;  // "NaN", or a text the server judges
        std::string fitted;
        const std::string refusal = FitDecimal(*exact, column.precision, column.scale, column.name, fitted);
        // A non-empty text from FitDecimal is a refusal, and it becomes the error message.
        if (!refusal.empty())
            throw EDatabaseError(refusal);
        return fitted;
    }
    case TPgKind::Money: {
        const std::optional<std::string> exact = CanonicalDecimal(text);
        if (!exact)
            return text;
        std::string fitted;
        std::string refusal = FitDecimal(*exact, 1000, column.scale, column.name, fitted);
        // FitDecimal's own refusal text is replaced by one that speaks of the amount and of
        // money's decimals.
        if (!refusal.empty())
            throw EDatabaseError(FormatMessage("The amount %s has more decimals than field '%s' keeps (%s); "
                                               "it is not rounded: type it with at most %s decimals.",
                                               {*exact, column.name, std::to_string(column.scale),
                                                std::to_string(column.scale)}));
        return fitted;
    }
    case TPgKind::TimestampTz:
        return LocalToUtcText(text);
    case TPgKind::Bytea: {
        static const char digits[] = "0123456789abcdef";
        std::string hex = "\\x";
        hex.reserve(2 + text.size() * 2);
        // Each byte becomes two lowercase hex digits after "\x". The bytes 0x0a and 0xff give
        // "\x0aff", the form PgValueFromText reads back.
        for (unsigned char c : text) {
            hex += digits[c >> 4];
            hex += digits[c & 15];
        }
        return hex;
    }
    default:
        return text;
    }
}

std::string PgSelectExpression(const TPgValueColumn&, const std::string& quotedName)
{
    // Every kind, money included, is read as the column itself. Money's text is then made exact by
    // PgMoneyExactText.
    return quotedName;
}

std::string PgParameterExpression(const TPgValueColumn& column, int n)
{
    const std::string p = "$" + std::to_string(n);
    // For n = 3 money gives "$3::numeric::money", so the amount text "12.3400" is parsed as a
    // numeric before it becomes money.
    if (column.kind == TPgKind::Money)
        return p + "::numeric::money";
    return p;
}
