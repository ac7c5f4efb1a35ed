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

} // namespace

std::string JetIndexKeyTypeRefusal(const TJetColumn& column)
{
    if (column.type == kJetLong || column.type == kJetText)
        return "";
    return "index keys of its type cannot be written yet";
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
        } else if (column.type == kJetLong) {
            if (value.Kind() != TValueKind::Integer || value.AsInteger() < INT32_MIN || value.AsInteger() > INT32_MAX)
                Refuse(column, "the value is no Long Integer");
            const std::uint32_t v = std::uint32_t(std::int32_t(value.AsInteger())) ^ 0x80000000u;
            part = {0x7F, std::uint8_t(v >> 24), std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)};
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
        if (index.descending.size() > k && index.descending[k])
            for (std::uint8_t& b : part)
                b = std::uint8_t(~b);
        key.insert(key.end(), part.begin(), part.end());
    }
    return key;
}
