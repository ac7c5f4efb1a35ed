/*
 * Quotes a value by counting characters from its start, a surrogate pair as one, up to
 * kMessageValueLength; a longer value is cut there and ends in U+2026.
 */
#include "MessageValue.h"

std::string MessageValue(const QString& value)
{
    // Most values are short: no need to count characters.
    if (value.size() <= kMessageValueLength)
        return value.toStdString();
    qsizetype end = 0;
    int characters = 0;
    while (end < value.size() && characters < kMessageValueLength) {
        end += value.at(end).isHighSurrogate() && end + 1 < value.size() && value.at(end + 1).isLowSurrogate() ? 2 : 1;
        ++characters;
    }
    // A value longer in UTF-16 units may still fit in characters when it holds surrogate pairs; it
    // is then kept whole.
    if (end == value.size())
        return value.toStdString();
    return (QStringView(value).left(end).toString() + QChar(0x2026)).toStdString();
}
