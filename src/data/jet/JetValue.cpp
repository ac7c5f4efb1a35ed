// Stored Jet values.
//
// Dates are doubles counting days from 1899-12-30. The whole part is the day,
// counted towards zero; the fraction, whatever its sign, is the time of day.
// So -1.25 is 1899-12-29 06:00 and -0.5 is 1899-12-30 12:00. The calendar is
// the proleptic Gregorian one throughout, via the days-from-civil algorithm
// on a 400-year cycle, so years before 1900 and up to 9999 come out exact.
//
// Currency is a signed 64-bit count of ten-thousandths, up to 19 digits, more
// than a double holds; it is given as exact text (Currency.h).
//
// Decimals (numeric) keep up to 28 digits, more than a double holds, so they
// are given as exact decimal text.

#include "JetValue.h"

#include <cmath>

namespace {

// Days since 1970-01-01 to year/month/day (proleptic Gregorian).
void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = std::int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

constexpr std::int64_t kDaysFrom1899To1970 = 25569; // 1899-12-30 .. 1970-01-01

// Digits written by hand: printf would follow the process locale.
void AppendDecimal(std::string& out, unsigned value, int width)
{
    char digits[12];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0 || n < width);
    while (n > 0)
        out += digits[--n];
}

void AppendHex(std::string& out, std::uint32_t value, int digits)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        out += kHex[(value >> shift) & 0xF];
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

} // namespace

std::optional<std::string> JetDateText(double days)
{
    // Year 1 starts 693593 days before 1899-12-30; 9999-12-31 ends 2958466 after.
    if (!std::isfinite(days) || days <= -693594.0 || days >= 2958466.0)
        return std::nullopt;
    double whole;
    const double fraction = std::fabs(std::modf(days, &whole));
    std::int64_t day = std::int64_t(whole);
    std::int64_t seconds = std::llround(fraction * 86400.0);
    if (seconds >= 86400) { // rounds up to midnight: the next calendar day
        seconds -= 86400;
        ++day;
    }
    std::int64_t year;
    unsigned month, dayOfMonth;
    CivilFromDays(day - kDaysFrom1899To1970, year, month, dayOfMonth);
    if (year < 1 || year > 9999)
        return std::nullopt;
    std::string text;
    text.reserve(19);
    AppendDecimal(text, unsigned(year), 4);
    text += '-';
    AppendDecimal(text, month, 2);
    text += '-';
    AppendDecimal(text, dayOfMonth, 2);
    text += ' ';
    AppendDecimal(text, unsigned(seconds / 3600), 2);
    text += ':';
    AppendDecimal(text, unsigned(seconds / 60 % 60), 2);
    text += ':';
    AppendDecimal(text, unsigned(seconds % 60), 2);
    return text;
}

std::string JetNumericText(TJetBytes value, int scale)
{
    unsigned __int128 magnitude = 0;
    for (int word = 0; word < 4; ++word)
        magnitude = magnitude << 32 | JetU32(value, 1 + 4 * word);
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(magnitude % 10)));
        magnitude /= 10;
    } while (magnitude != 0);
    if (scale < 0 || scale > 38)
        scale = 0;
    if (digits.size() <= std::size_t(scale))
        digits.insert(0, std::size_t(scale) + 1 - digits.size(), '0');
    if (scale > 0)
        digits.insert(digits.size() - std::size_t(scale), 1, '.');
    const bool zero = digits.find_first_not_of("0.") == std::string::npos;
    return (value[0] & 0x80) && !zero ? "-" + digits : digits;
}

std::string JetGuidText(TJetBytes v)
{
    std::string text = "{";
    AppendHex(text, JetU32(v, 0), 8);
    text += '-';
    AppendHex(text, JetU16(v, 4), 4);
    text += '-';
    AppendHex(text, JetU16(v, 6), 4);
    text += '-';
    for (std::size_t i = 8; i < 16; ++i) {
        if (i == 10)
            text += '-';
        AppendHex(text, v[i], 2);
    }
    return text + "}";
}

std::string JetUcs2Text(TJetBytes value)
{
    std::u16string units;
    units.reserve(value.size());
    if (value.size() >= 2 && value[0] == 0xFF && value[1] == 0xFE) {
        bool compressed = true;
        for (std::size_t i = 2; i < value.size();) {
            if (value[i] == 0) {
                compressed = !compressed;
                ++i;
            } else if (compressed) {
                units += char16_t(value[i++]);
            } else if (i + 1 < value.size()) {
                units += char16_t(JetU16(value, i));
                i += 2;
            } else {
                break;
            }
        }
    } else {
        for (std::size_t i = 0; i + 1 < value.size(); i += 2)
            units += char16_t(JetU16(value, i));
    }
    std::string out;
    out.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char16_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] < 0xE000) {
            AppendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u < 0xE000) {
            AppendUtf8(out, 0xFFFD);
        } else {
            AppendUtf8(out, u);
        }
    }
    return out;
}

TJetFieldType JetFieldType(const TJetColumn& column, TJetVersion version)
{
    switch (column.type) {
    case kJetBool: return {ftBoolean, 0};
    case kJetByte: return {ftByte, 0};
    case kJetInt: return {ftSmallint, 0};
    case kJetLong: return {column.IsAutoLong() ? ftAutoInc : ftInteger, 0};
    case kJetMoney: return {ftCurrency, 0};
    case kJetFloat: return {ftSingle, 0};
    case kJetDouble: return {ftFloat, 0};
    case kJetDateTime: return {ftDateTime, 0};
    case kJetText: return {ftString, version == TJetVersion::Jet4 ? column.length / 2 : column.length};
    case kJetMemo: return {ftMemo, 0};
    case kJetOle: return {ftBlob, 0};
    case kJetGuid: return {ftGuid, 38};
    case kJetNumeric: return {ftFMTBcd, 0};
    default: return {ftVarBytes, 0};
    }
}
