// Index keys (see JetIndexKey.h; the sort codes of text in JetIndexText.cpp).

#include "JetIndexKey.h"

#include "Exception.h"
#include "JetWrite.h"

#include <cstdio>

namespace {

[[noreturn]] void Refuse(const TJetColumn& column, const std::string& why)
{
    throw EJetKeyRefused(FormatMessage("The value for '%s' cannot be written to the Access file: an index covers "
                                       "the column, and %s.", {column.name, why}), column.name, why);
}

std::string CharacterText(char16_t c)
{
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", unsigned(c));
    std::string shown;
    if (c >= 0x20 && c < 0x7F) {
        shown = std::string("'") + char(c) + "' (" + code + ")";
    } else if (c >= 0xA0 && (c < 0xD800 || c > 0xDFFF)) {
        std::string utf8;
        if (c < 0x800) {
            utf8 += char(0xC0 | c >> 6);
        } else {
            utf8 += char(0xE0 | c >> 12);
            utf8 += char(0x80 | (c >> 6 & 0x3F));
        }
        utf8 += char(0x80 | (c & 0x3F));
        shown = "'" + utf8 + "' (" + code + ")";
    } else {
        shown = code;
    }
    return shown;
}

std::size_t ColumnAt(const TJetTableDef& table, std::uint16_t number)
{
    for (std::size_t c = 0; c < table.columns.size(); ++c)
        if (table.columns[c].number == number)
            return c;
    throw EDatabaseError("An index of the table names a column the table does not have.");
}

// The key of a number, currency, date or yes/no value: 0x7F, then the
// stored bytes most significant first. Whole numbers and currency are
// signed (the sign bit is flipped, so that negative values sort first)
// except Byte; floating-point numbers and dates (days as a double) have the
// sign bit set when positive and every bit inverted when negative. Yes
// sorts before No: 0x00 for Yes, 0xFF for No.
std::vector<std::uint8_t> NumberKey(const TJetColumn& column, const TValue& value, TJetVersion version)
{
    const TJetStoredValue stored = EncodeJetValue(column, value, version, 0);
    if (column.type == kJetBool)
        return {0x7F, std::uint8_t(stored.present ? 0x00 : 0xFF)};
    std::vector<std::uint8_t> part = {0x7F};
    part.insert(part.end(), stored.bytes.rbegin(), stored.bytes.rend());
    switch (column.type) {
    case kJetByte: break;
    case kJetInt: case kJetLong: case kJetMoney: part[1] ^= 0x80; break;
    default: // Single, Double, Date/Time
        if (part[1] & 0x80) {
            for (std::size_t i = 1; i < part.size(); ++i)
                part[i] = std::uint8_t(~part[i]);
        } else {
            part[1] |= 0x80;
        }
    }
    return part;
}

// The key of a GUID written "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}": 0x7F,
// its 16 bytes in the order the text shows them, cut into two runs of 8,
// each followed by a count (0x09: more follows; 0x08: the last 8 bytes).
// Sorted high to low, every byte is inverted but that first count.
std::vector<std::uint8_t> GuidKey(const TJetColumn& column, const TValue& value)
{
    std::string_view text = value.Kind() == TValueKind::Text ? value.AsBytes() : std::string_view();
    if (text.size() == 38 && text.front() == '{' && text.back() == '}')
        text = text.substr(1, 36);
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size() && bytes.size() < 16;) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-')
                break;
            ++i;
            continue;
        }
        int digits[2];
        for (int d = 0; d < 2; ++d) {
            const char c = i + std::size_t(d) < text.size() ? text[i + std::size_t(d)] : ' ';
            digits[d] = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        }
        if (digits[0] < 0 || digits[1] < 0)
            break;
        bytes.push_back(std::uint8_t(digits[0] << 4 | digits[1]));
        i += 2;
    }
    if (bytes.size() != 16 || text.size() != 36)
        Refuse(column, "the value is no GUID written {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}");
    std::vector<std::uint8_t> part = {0x7F};
    part.insert(part.end(), bytes.begin(), bytes.begin() + 8);
    part.push_back(0x09);
    part.insert(part.end(), bytes.begin() + 8, bytes.end());
    part.push_back(0x08);
    return part;
}

} // namespace

std::string JetIndexKeyTypeRefusal(const TJetColumn& column)
{
    switch (column.type) {
    case kJetBool: case kJetByte: case kJetInt: case kJetLong: case kJetMoney: case kJetFloat: case kJetDouble:
    case kJetDateTime: case kJetGuid: case kJetText:
        return "";
    default:
        return "index keys of its type cannot be written yet";
    }
}

bool JetIndexKeyAllNull(const TJetTableDef& table, const TJetRealIndex& index, const std::vector<TValue>& values)
{
    for (const std::uint16_t number : index.columns)
        if (!values.at(ColumnAt(table, number)).IsNull())
            return false;
    return true;
}

std::vector<std::uint8_t> JetIndexKey(const TJetTableDef& table, const TJetRealIndex& index,
                                      const std::vector<TValue>& values, TJetVersion version)
{
    std::vector<std::uint8_t> key;
    for (std::size_t k = 0; k < index.columns.size(); ++k) {
        const TJetColumn& column = table.columns[ColumnAt(table, index.columns[k])];
        const TValue& value = values.at(ColumnAt(table, index.columns[k]));
        std::vector<std::uint8_t> part;
        if (const std::string why = JetIndexKeyTypeRefusal(column); !why.empty())
            Refuse(column, why);
        if (value.IsNull()) {
            part = {0x00};
        } else if (column.type == kJetGuid) {
            part = GuidKey(column, value);
        } else if (column.type != kJetText) {
            part = NumberKey(column, value, version);
        } else {
            std::u16string text;
            if (value.Kind() != TValueKind::Text || !JetUtf16(value.AsBytes(), text))
                Refuse(column, "the value is no text");
            if (text.empty())
                Refuse(column, "an empty text has no known key");
            if (text.back() == u' ')
                Refuse(column, "the key of a text that ends in a space is not known");
            char16_t refused = 0;
            std::optional<std::vector<std::uint8_t>> codes = JetTextKey(text, version, refused);
            if (!codes)
                Refuse(column, "the place of the character " + CharacterText(refused) +
                                   " in the file's sort order is not known");
            part = std::move(*codes);
        }
        if (index.descending.size() > k && index.descending[k]) {
            for (std::uint8_t& b : part)
                b = std::uint8_t(~b);
            if (column.type == kJetGuid && !value.IsNull())
                part[9] = 0x09; // the count between the two runs stays as it is
        }
        key.insert(key.end(), part.begin(), part.end());
    }
    return key;
}
