/*
 * Measures text for TTextLimit by walking it character by character and adding each character's
 * width under the limit's counting. When the unit is UTF-16 units, Length is simply the size.
 * FittingPrefix stops at the first character that would push the total past `size`, so the cut
 * falls just before it.
 */
#include "TextLimit.h"

namespace {

// The character at `i` and the UTF-16 units it takes (2 for a surrogate
// pair, 1 otherwise, a lone surrogate included).
char32_t CharacterAt(QStringView text, qsizetype i, int& units)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    units = 1;
    return c.unicode();
}

} // namespace

qsizetype TTextLimit::Length(QStringView text) const
{
    if (counting.unit == TTextUnit::Utf16Units)
        return text.size();
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size();) {
        int units = 1;
        length += CharacterWidth(CharacterAt(text, i, units), counting);
        i += units;
    }
    return length;
}

qsizetype TTextLimit::FittingPrefix(QStringView text) const
{
    if (!Limited())
        return text.size();
    qsizetype length = 0;
    for (qsizetype i = 0; i < text.size();) {
        int units = 1;
        length += CharacterWidth(CharacterAt(text, i, units), counting);
        // With size 3 and widths 1, 2, 1, the totals run 1, 3, 4, so the index of the third
        // character is returned.
        if (length > size)
            return i;
        i += units;
    }
    return text.size();
}
