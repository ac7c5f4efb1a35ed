// Writing values, rows and data pages (see JetWrite.h; the row layout is
// described in JetRow.cpp, the data page in JetFile.h).
//
// A row is built again from its parts: the column count and the fixed-length
// area are copied, changed fixed values overwritten in place; the variable-
// length slots are laid out one after the other with the changed ones
// replaced; the offset table follows (Jet 4: 16-bit offsets, last slot
// first, then the count; Jet 3: 8-bit offsets and a jump table whose entry
// j names the first slot at or beyond byte 256 * (j + 1), sized from the
// whole row as every reader sizes it); then the null mask with the changed
// bits.
//
// A data page keeps its rows packed against its end in slot order, so a row
// that grows or shrinks moves the rows stored below it by the difference;
// slot numbers, and so every pointer to a row, stay the same.

#include "JetWrite.h"

#include "Currency.h"
#include "Decimal.h"
#include "Exception.h"
#include "JetIndexKey.h"
#include "JetRow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// The longest row a page may hold (page less its header and one slot).
std::size_t MaxRowSize(const TJetLayout& l) { return l.version == TJetVersion::Jet4 ? 4060 : 2012; }

[[noreturn]] void Refuse(const TJetColumn& column, const std::string& why)
{
    throw EDatabaseError(FormatMessage("The value for '%s' cannot be written to the Access file: %s.",
                                       {column.name, why}));
}

void PutLE(std::vector<std::uint8_t>& out, std::uint64_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(std::uint8_t(v >> (8 * i)));
}

// Windows-1252 bytes 0x80..0x9F (0 where the code page has no character).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Text as the column stores it, or a refusal; `unitCount` (when given) gets
// its length in UTF-16 units. Jet 4 text goes into the compressed form (the mark FF FE,
// then one byte per character) when the column allows it and every
// character lies in U+0001 to U+00FF; other text is stored as UCS-2.
std::vector<std::uint8_t> EncodeText(const TJetColumn& column, std::string_view text, TJetVersion version,
                                     std::uint16_t codePage, std::size_t* unitCount = nullptr)
{
    std::u16string units;
    if (!JetUtf16(text, units))
        Refuse(column, "the text is not valid UTF-8");
    if (unitCount)
        *unitCount = units.size();
    std::vector<std::uint8_t> out;
    if (version == TJetVersion::Jet4) {
        const bool compress = column.compressible && !units.empty() &&
                              std::all_of(units.begin(), units.end(), [](char16_t u) { return u >= 1 && u <= 0xFF; });
        if (compress) {
            out = {0xFF, 0xFE};
            for (const char16_t u : units)
                out.push_back(std::uint8_t(u));
            return out;
        }
        // Stored as UCS-2, U+FEFF first would read as the mark of compressed text.
        if (!units.empty() && units.front() == 0xFEFF)
            Refuse(column, "the text starts with the character U+FEFF, which the file would read as a mark");
        for (const char16_t u : units)
            PutLE(out, u, 2);
        return out;
    }
    const char* charset = std::getenv("MDB_JET3_CHARSET");
    const bool cp1252 = codePage == 1252 && (!charset || std::string_view(charset) == "CP1252");
    for (const char16_t u : units) {
        if (u < 0x80) {
            out.push_back(std::uint8_t(u));
            continue;
        }
        int byte = -1;
        if (cp1252 && u >= 0xA0 && u <= 0xFF)
            byte = u;
        for (int k = 0; cp1252 && byte < 0 && k < 32; ++k)
            if (kCp1252High[k] == u)
                byte = 0x80 + k;
        if (byte < 0)
            Refuse(column, "the text holds characters that this Access 97 file's code page cannot hold");
        out.push_back(std::uint8_t(byte));
    }
    return out;
}

// 0100-01-01, the first day Access holds, in days since 1899-12-30.
constexpr double kJetFirstAccessDay = -657434.0;

// The largest Single, as the message gives it.
constexpr const char* kSingleMaxText = "3.402823E+38";

double Number(const TJetColumn& column, const TValue& value)
{
    if (value.Kind() == TValueKind::Integer)
        return double(value.AsInteger());
    if (value.Kind() == TValueKind::Float && std::isfinite(value.AsFloat()))
        return value.AsFloat();
    // An infinity is what a number too large for its type became on the way.
    if (value.Kind() == TValueKind::Float && std::isinf(value.AsFloat()))
        Refuse(column, column.type == kJetFloat
                           ? std::string("it is too large: a Single holds numbers up to ") + kSingleMaxText +
                                 " either side of zero"
                           : "it is too large");
    Refuse(column, "it is not a number");
}

// The count of ten-thousandths a currency column stores for `value`: an
// exact amount (Currency.h), a whole number, or a double rounded to the
// nearest count.
TCurrencyRead CurrencyUnits(const TValue& value, std::int64_t& units)
{
    constexpr std::int64_t kMaxWhole = std::numeric_limits<std::int64_t>::max() / 10000;
    switch (value.Kind()) {
    case TValueKind::Text:
        return ReadCurrency(value.AsBytes(), units);
    case TValueKind::Integer:
        if (value.AsInteger() < -kMaxWhole || value.AsInteger() > kMaxWhole)
            return TCurrencyRead::OutOfRange;
        units = value.AsInteger() * 10000;
        return TCurrencyRead::Ok;
    case TValueKind::Float: {
        const double v = value.AsFloat() * 10000.0;
        if (std::isnan(v))
            return TCurrencyRead::NotANumber;
        // 2^63 itself is the first double out of range.
        if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
            return TCurrencyRead::OutOfRange;
        units = std::llround(v);
        return TCurrencyRead::Ok;
    }
    default:
        return TCurrencyRead::NotANumber;
    }
}

std::int64_t Whole(const TJetColumn& column, const TValue& value, std::int64_t low, std::int64_t high)
{
    std::int64_t v = 0;
    if (value.Kind() == TValueKind::Integer)
        v = value.AsInteger();
    else if (const double d = Number(column, value); d == std::floor(d) && std::fabs(d) < 9.2e18)
        v = std::int64_t(d);
    else
        Refuse(column, "it is not a whole number");
    if (v < low || v > high)
        Refuse(column, "it lies outside " + std::to_string(low) + " to " + std::to_string(high));
    return v;
}

// The most digits an Access decimal column holds, and so the most its
// precision may claim.
constexpr int kJetDecimalDigits = 28;

// The exact decimal text of a value given for a decimal column, nothing
// when it is none.
std::optional<std::string> DecimalText(const TValue& value)
{
    switch (value.Kind()) {
    case TValueKind::Text: return CanonicalDecimal(value.AsBytes());
    case TValueKind::Integer: return std::to_string(value.AsInteger());
    case TValueKind::Float: {
        // The shortest text that reads back as the same double.
        const double v = value.AsFloat();
        if (!std::isfinite(v))
            return std::nullopt;
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
        return CanonicalDecimal(std::string_view(buffer, std::size_t(result.ptr - buffer)));
    }
    default: return std::nullopt;
    }
}

// A decimal value as the column stores it: a sign byte (0x80 negative),
// then the count of units of the column's last decimal place as a 128-bit
// number in four little-endian 32-bit words, the most significant word
// first. The value goes from text to the count without a double, so every
// digit is kept; a value with more decimals than the column's scale, or more
// whole digits than its precision leaves, is refused, never rounded.
void EncodeDecimal(const TJetColumn& column, const TValue& value, std::vector<std::uint8_t>& out)
{
    const std::optional<std::string> exact = DecimalText(value);
    if (!exact)
        Refuse(column, "it is not a number");
    const int precision =
        column.precision >= 1 && column.precision <= kJetDecimalDigits ? column.precision : kJetDecimalDigits;
    const int scale = std::min<int>(column.scale, precision);
    std::string fitted;
    if (const std::string refusal = FitDecimal(*exact, precision, scale, column.name, fitted); !refusal.empty())
        throw EDatabaseError(refusal);
    const bool negative = fitted.front() == '-';
    std::string digits;
    for (const char c : fitted)
        if (c >= '0' && c <= '9')
            digits += c;
    digits.append(std::size_t(scale - DecimalDigits(fitted).fraction), '0');
    unsigned __int128 magnitude = 0;
    for (const char c : digits)
        magnitude = magnitude * 10 + unsigned(c - '0');
    out.push_back(negative && magnitude != 0 ? 0x80 : 0x00);
    for (int word = 3; word >= 0; --word)
        PutLE(out, std::uint32_t(magnitude >> (32 * word)), 4);
}

// Days from 1970-01-01 (proleptic Gregorian), the inverse of JetValue.cpp's.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + std::int64_t(doe) - 719468;
}

} // namespace

bool JetUtf16(std::string_view text, std::u16string& out)
{
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0)
            return false;
        char32_t code = extra == 0 ? c : c & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            if (i + std::size_t(k) >= text.size())
                return false;
            const unsigned char d = static_cast<unsigned char>(text[i + std::size_t(k)]);
            if ((d & 0xC0) != 0x80)
                return false;
            code = code << 6 | (d & 0x3F);
        }
        i += std::size_t(extra) + 1;
        if (code >= 0x10000) {
            code -= 0x10000;
            out += char16_t(0xD800 + (code >> 10));
            out += char16_t(0xDC00 + (code & 0x3FF));
        } else {
            out += char16_t(code);
        }
    }
    return true;
}

std::optional<double> JetDateDays(std::string_view t)
{
    const auto digits = [&](std::size_t at, std::size_t n, unsigned& out) {
        if (at + n > t.size())
            return false;
        out = 0;
        for (std::size_t i = at; i < at + n; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            out = out * 10 + unsigned(t[i] - '0');
        }
        return true;
    };
    unsigned y, mo, d, h = 0, mi = 0, s = 0;
    if (!digits(0, 4, y) || t.size() < 10 || t[4] != '-' || !digits(5, 2, mo) || t[7] != '-' || !digits(8, 2, d))
        return std::nullopt;
    if (t.size() > 10) {
        if (t.size() < 19 || t[10] != ' ' || !digits(11, 2, h) || t[13] != ':' || !digits(14, 2, mi) || t[16] != ':' ||
            !digits(17, 2, s))
            return std::nullopt;
    }
    // Fractions of a second: every digit must be one, and the fraction goes
    // into the stored days as a double holds it (a reader rounds it to the
    // nearest second).
    double fractionOfSecond = 0;
    if (t.size() > 19) {
        if (t[19] != '.' || t.size() == 20)
            return std::nullopt;
        double scale = 0.1;
        for (std::size_t i = 20; i < t.size(); ++i, scale /= 10) {
            if (t[i] < '0' || t[i] > '9')
                return std::nullopt;
            fractionOfSecond += (t[i] - '0') * scale;
        }
    }
    static constexpr unsigned kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > kMonthDays[mo - 1] || h > 23 || mi > 59 || s > 59)
        return std::nullopt;
    if (mo == 2 && d == 29 && !(y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)))
        return std::nullopt;
    const std::int64_t day = DaysFromCivil(y, mo, d) + 25569; // 1899-12-30 .. 1970-01-01
    const double fraction = (double(h * 3600 + mi * 60 + s) + fractionOfSecond) / 86400.0;
    return day >= 0 ? double(day) + fraction : double(day) - fraction;
}

std::optional<std::int64_t> JetCurrencyUnits(const TValue& value)
{
    std::int64_t units = 0;
    return CurrencyUnits(value, units) == TCurrencyRead::Ok ? std::optional<std::int64_t>(units) : std::nullopt;
}

std::string JetColumnRefusal(const TJetTableDef& table, std::size_t column)
{
    const TJetColumn& c = table.columns[column];
    // Every column of an index that covers it needs a key encoding.
    for (const TJetRealIndex& index : table.realIndexes)
        if (std::find(index.columns.begin(), index.columns.end(), c.number) != index.columns.end())
            for (const TJetColumn& other : table.columns)
                if (std::find(index.columns.begin(), index.columns.end(), other.number) != index.columns.end())
                    if (const std::string why = JetIndexKeyTypeRefusal(other); !why.empty())
                        return other.number == c.number ? "an index covers it, and " + why
                                                        : "an index covers it and '" + other.name + "', and " + why;
    if (table.indexesDamaged)
        return "the table's index definitions cannot be read";
    if (c.IsAutomatic())
        return "it is an AutoNumber";
    switch (c.type) {
    case kJetBool: case kJetByte: case kJetInt: case kJetLong: case kJetMoney: case kJetFloat: case kJetDouble:
    case kJetDateTime:
        return c.IsFixed() ? "" : "its values are stored with a variable length";
    case kJetText:
        return c.IsFixed() ? "its text has a fixed length" : "";
    case kJetMemo: case kJetOle: return "";
    case kJetNumeric: return c.IsFixed() ? "" : "its values are stored with a variable length";
    default: return "values of its type cannot be written yet";
    }
}

bool JetSameDecimal(const TValue& a, const TValue& b)
{
    std::optional<std::string> x = DecimalText(a), y = DecimalText(b);
    for (std::optional<std::string>* t : {&x, &y})
        if (*t && (*t)->find('.') != std::string::npos) {
            while ((*t)->back() == '0')
                (*t)->pop_back();
            if ((*t)->back() == '.')
                (*t)->pop_back();
            if (**t == "-0")
                **t = "0";
        }
    return x && y && *x == *y;
}

std::string JetColumnRefusalSentence(const std::string& refusal)
{
    return "Its values cannot be written to this Access file: " + refusal + ".";
}

TJetStoredValue EncodeJetValue(const TJetColumn& column, const TValue& value, TJetVersion version,
                               std::uint16_t codePage)
{
    TJetStoredValue out;
    if (column.type == kJetBool) {
        out.present = !value.IsNull() && Number(column, value) != 0;
        return out;
    }
    if (value.IsNull())
        return out;
    out.present = true;
    std::vector<std::uint8_t>& b = out.bytes;
    switch (column.type) {
    case kJetByte: PutLE(b, std::uint64_t(Whole(column, value, 0, 255)), 1); break;
    case kJetInt: PutLE(b, std::uint64_t(Whole(column, value, -32768, 32767)), 2); break;
    case kJetLong: PutLE(b, std::uint64_t(Whole(column, value, INT32_MIN, INT32_MAX)), 4); break;
    case kJetMoney: {
        std::int64_t units = 0;
        switch (CurrencyUnits(value, units)) {
        case TCurrencyRead::Ok: break;
        case TCurrencyRead::OutOfRange:
            Refuse(column, std::string("it lies outside ") + kCurrencyMinText + " to " + kCurrencyMaxText);
        case TCurrencyRead::NotANumber: Refuse(column, "it is not a number");
        }
        PutLE(b, std::uint64_t(units), 8);
        break;
    }
    case kJetFloat: {
        const float f = float(Number(column, value));
        if (!std::isfinite(f))
            Refuse(column, std::string("it is too large: a Single holds numbers up to ") + kSingleMaxText +
                               " either side of zero");
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        PutLE(b, bits, 4);
        break;
    }
    case kJetDouble: case kJetDateTime: {
        double v;
        if (column.type == kJetDouble) {
            v = Number(column, value);
        } else {
            const std::optional<double> days =
                value.Kind() == TValueKind::Text ? JetDateDays(value.AsBytes()) : std::nullopt;
            if (!days)
                Refuse(column, "it is not a date");
            if (*days < kJetFirstAccessDay)
                Refuse(column, "Access holds no dates before the year 100");
            v = *days;
        }
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        PutLE(b, bits, 8);
        break;
    }
    case kJetText: {
        if (value.Kind() != TValueKind::Text)
            Refuse(column, "it is not text");
        std::size_t units = 0;
        b = EncodeText(column, value.AsBytes(), version, codePage, &units);
        if ((version == TJetVersion::Jet4 ? 2 * units : b.size()) > column.length)
            Refuse(column, "the text is longer than the column's " +
                               std::to_string(version == TJetVersion::Jet4 ? column.length / 2 : column.length) +
                               " characters");
        break;
    }
    case kJetNumeric: EncodeDecimal(column, value, b); break;
    case kJetMemo: case kJetOle: {
        const std::vector<std::uint8_t> data = EncodeJetLongData(column, value, version, codePage);
        if (data.size() > kJetInlineMemoMax)
            Refuse(column, "a value this long does not fit into the record");
        PutLE(b, 0x80000000u | data.size(), 4);
        PutLE(b, 0, 8);
        b.insert(b.end(), data.begin(), data.end());
        break;
    }
    default:
        Refuse(column, "values of its type cannot be written yet");
    }
    return out;
}

std::vector<std::uint8_t> EncodeJetLongData(const TJetColumn& column, const TValue& value, TJetVersion version,
                                            std::uint16_t codePage)
{
    if (column.type == kJetOle) {
        if (value.Kind() != TValueKind::Blob && value.Kind() != TValueKind::Text)
            Refuse(column, "it is not binary data");
        const std::string_view bytes = value.AsBytes();
        return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
    }
    if (value.Kind() != TValueKind::Text)
        Refuse(column, "it is not text");
    return EncodeText(column, value.AsBytes(), version, codePage);
}

std::vector<std::uint8_t> RebuildJetRow(TJetBytes row, const TJetLayout& l, const TJetTableDef& table,
                                        const std::map<std::size_t, TJetStoredValue>& changes)
{
    const std::size_t head = l.rowColumnCountSize;
    if (row.size() < head + 1)
        throw EJetDamaged("a row is too short for its column count");
    const std::size_t columnCount = head == 1 ? row[0] : JetU16(row, 0);
    const std::size_t maskSize = (columnCount + 7) / 8;
    if (row.size() < head + maskSize)
        throw EJetDamaged("a row is too short for its null mask");
    const std::size_t maskStart = row.size() - maskSize;
    std::vector<std::size_t> offsets;
    std::size_t fixedEnd = maskStart;
    if (table.varColumnCount > 0) {
        ReadJetRowOffsets(row, l, maskStart, offsets);
        fixedEnd = offsets.front();
        for (std::size_t i = 1; i < offsets.size(); ++i)
            if (offsets[i] < offsets[i - 1])
                throw EJetDamaged("a row has a variable-length offset outside its data");
        if (fixedEnd < head)
            throw EJetDamaged("a row has a variable-length offset outside its data");
    }
    std::vector<std::uint8_t> fixed(row.begin() + std::ptrdiff_t(head), row.begin() + std::ptrdiff_t(fixedEnd));
    std::vector<std::uint8_t> mask(row.begin() + std::ptrdiff_t(maskStart), row.end());
    std::vector<std::vector<std::uint8_t>> slotData(offsets.empty() ? 0 : offsets.size() - 1);
    for (std::size_t s = 0; s < slotData.size(); ++s)
        slotData[s].assign(row.begin() + std::ptrdiff_t(offsets[s]), row.begin() + std::ptrdiff_t(offsets[s + 1]));

    for (const auto& [index, value] : changes) {
        const TJetColumn& c = table.columns[index];
        if (c.number >= columnCount)
            Refuse(c, "the record was stored before the column was added");
        std::uint8_t& bit = mask[c.number / 8];
        bit = std::uint8_t(value.present ? bit | (1 << (c.number % 8)) : bit & ~(1 << (c.number % 8)));
        if (c.type == kJetBool)
            continue;
        if (c.IsFixed()) {
            if (std::size_t(c.fixedOffset) + c.length > fixed.size())
                Refuse(c, "the record was stored before the column was added");
            if (value.present && value.bytes.size() != c.length)
                Refuse(c, "the value has the wrong size");
            std::fill(fixed.begin() + c.fixedOffset, fixed.begin() + c.fixedOffset + c.length, 0);
            std::copy(value.bytes.begin(), value.bytes.end(), fixed.begin() + c.fixedOffset);
        } else {
            // Rows list variable-length slots only up to their last value;
            // the slots in between are empty, their columns NULL.
            if (c.varIndex >= slotData.size() && value.present)
                slotData.resize(c.varIndex + 1);
            if (c.varIndex < slotData.size())
                slotData[c.varIndex] = value.present ? value.bytes : std::vector<std::uint8_t>();
        }
    }

    std::vector<std::uint8_t> out;
    PutLE(out, columnCount, int(head));
    out.insert(out.end(), fixed.begin(), fixed.end());
    std::vector<std::size_t> newOffsets;
    for (const std::vector<std::uint8_t>& data : slotData) {
        newOffsets.push_back(out.size());
        out.insert(out.end(), data.begin(), data.end());
    }
    newOffsets.push_back(out.size()); // the end of the data
    if (table.varColumnCount > 0) {
        if (l.version == TJetVersion::Jet4) {
            for (std::size_t i = newOffsets.size(); i-- > 0;)
                PutLE(out, newOffsets[i], 2);
            PutLE(out, slotData.size(), 2);
        } else {
            const std::size_t dataEnd = out.size();
            const std::size_t slots = slotData.size();
            const std::size_t fixedTrailer = slots + 1 + 1 + maskSize; // offsets, count, mask
            std::size_t jumps = 0;
            while ((dataEnd + fixedTrailer + jumps - 1) / 256 != jumps)
                jumps = (dataEnd + fixedTrailer + jumps - 1) / 256;
            std::size_t real = jumps;
            if (dataEnd / 256 < jumps)
                real = jumps - 1; // the last entry is a dummy
            if (dataEnd / 256 < real)
                Refuse(table.columns.front(), "the record's layout cannot be written");
            for (std::size_t i = newOffsets.size(); i-- > 0;)
                out.push_back(std::uint8_t(newOffsets[i] & 0xFF));
            std::vector<std::uint8_t> jumpTable(jumps, 0);
            for (std::size_t j = 0; j < real; ++j) {
                std::size_t first = 0;
                while (newOffsets[first] < 256 * (j + 1))
                    ++first;
                jumpTable[j] = std::uint8_t(first);
            }
            for (std::size_t j = jumps; j-- > 0;)
                out.push_back(jumpTable[j]);
            out.push_back(std::uint8_t(slots));
        }
    }
    out.insert(out.end(), mask.begin(), mask.end());
    if (out.size() > MaxRowSize(l))
        Refuse(table.columns.front(), "the record would be longer than an Access record may be");
    return out;
}

bool ReplaceJetRow(std::vector<std::uint8_t>& page, const TJetLayout& l, std::size_t slot, TJetBytes row)
{
    const TJetBytes p(page);
    const std::size_t count = JetU16(p, l.rowCountOffset);
    const std::size_t tableEnd = l.rowCountOffset + 2 + 2 * count;
    if (slot >= count || tableEnd > page.size())
        throw EJetDamaged("a data page lists fewer rows than expected");
    std::vector<std::size_t> starts(count);
    std::size_t previous = page.size();
    for (std::size_t i = 0; i < count; ++i) {
        starts[i] = JetU16(p, l.rowCountOffset + 2 + 2 * i) & kJetRowOffsetMask;
        if (starts[i] < tableEnd || starts[i] > previous)
            throw EJetDamaged("a data page's row offsets are out of order");
        previous = starts[i];
    }
    const std::size_t lowest = previous;
    const std::size_t end = slot == 0 ? page.size() : starts[slot - 1];
    const std::ptrdiff_t grow = std::ptrdiff_t(row.size()) - std::ptrdiff_t(end - starts[slot]);
    if (grow > std::ptrdiff_t(lowest - tableEnd))
        return false;
    // Rows stored below this one (higher slots) move down by `grow`.
    std::memmove(page.data() + lowest - grow, page.data() + lowest, starts[slot] - lowest);
    if (grow < 0)
        std::memset(page.data() + lowest, 0, std::size_t(-grow));
    std::memcpy(page.data() + end - row.size(), row.data(), row.size());
    for (std::size_t i = slot; i < count; ++i) {
        const std::size_t at = l.rowCountOffset + 2 + 2 * i;
        const std::uint16_t flags = JetU16(TJetBytes(page), at) & ~kJetRowOffsetMask;
        const std::uint16_t offset = std::uint16_t(std::ptrdiff_t(starts[i]) - grow);
        page[at] = std::uint8_t(offset | flags);
        page[at + 1] = std::uint8_t((offset | flags) >> 8);
    }
    const std::size_t free = lowest - grow - tableEnd;
    page[kJetPageFreeSpace] = std::uint8_t(free);
    page[kJetPageFreeSpace + 1] = std::uint8_t(free >> 8);
    return true;
}
