/*
 * Measures how many size units a single character takes under a column's text counting, and names
 * that unit for messages.
 */
#include "TextCounting.h"

namespace {

bool DoubleByteCodePage(std::uint16_t codePage)
{
    // Only these code pages count non-ASCII characters as two bytes; any other code page counts
    // one byte per character.
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

} // namespace

int CharacterWidth(char32_t c, const TTextCounting& counting)
{
    switch (counting.unit) {
    case TTextUnit::Characters:
        return 1;
    case TTextUnit::Utf16Units:
        // U+1F600 takes two UTF-16 units, while U+00E9 takes one.
        return c >= 0x10000 ? 2 : 1;
    case TTextUnit::CodePageBytes:
        if (c < 0x80 || !DoubleByteCodePage(counting.codePage))
            return 1;
        // Shift-JIS keeps the half-width katakana in single bytes.
        if (counting.codePage == 932 && c >= 0xFF61 && c <= 0xFF9F)
            return 1;
        return 2;
    }
    return 1;
}

std::string UnitName(const TTextCounting& counting, long long count)
{
    const bool one = count == 1;
    switch (counting.unit) {
    case TTextUnit::Characters: return one ? "character" : "characters";
    case TTextUnit::Utf16Units: return one ? "UTF-16 unit" : "UTF-16 units";
    case TTextUnit::CodePageBytes: return one ? "byte" : "bytes";
    }
    // Reached only for a unit outside the enum.
    return "characters";
}
