#include "TextLengthValidator.h"

#include <algorithm>

void TTextLengthValidator::Reset(const QString& text, const TTextLimit& limit)
{
    limit_ = limit;
    if (limit_.Limited())
        limit_.size = int(std::max<qsizetype>(limit_.size, limit_.Length(text)));
    accepted_ = text;
}

QValidator::State TTextLengthValidator::validate(QString& input, int& pos) const
{
    if (limit_.Fits(input)) {
        accepted_ = input;
        return Acceptable;
    }
    // The change: a common start and a common end with the last accepted
    // text; between them the new text holds the inserted part.
    const qsizetype most = std::min(input.size(), accepted_.size());
    qsizetype start = 0;
    while (start < most && input[start] == accepted_[start])
        ++start;
    // Never begin the inserted part in the middle of a surrogate pair.
    if (start > 0 && input[start - 1].isHighSurrogate())
        --start;
    qsizetype end = 0;
    while (end < most - start && input[input.size() - 1 - end] == accepted_[accepted_.size() - 1 - end])
        ++end;
    if (end > 0 && input[input.size() - end].isLowSurrogate())
        --end;
    const QStringView inserted = QStringView(input).mid(start, input.size() - start - end);
    const QString kept = input.left(start) + input.right(end);
    // What is left for the insertion once the rest of the text is counted.
    TTextLimit room = limit_;
    room.size = int(limit_.size - limit_.Length(kept));
    const qsizetype take = room.size > 0 ? room.FittingPrefix(inserted) : 0;
    input = input.left(start) + inserted.left(take).toString() + input.right(end);
    pos = int(start + take);
    if (!limit_.Fits(input))
        return Invalid;
    accepted_ = input;
    return Acceptable;
}
