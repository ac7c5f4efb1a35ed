#pragma once
// TTextLimit: a text field's size with the unit it counts (TextCounting.h),
// measured over the UTF-16 text that fields and editors hold. Texts are
// measured character by character (a surrogate pair is one character), so
// a cut always falls between two characters.

#include "TextCounting.h"

#include <QString>
#include <QStringView>

struct TTextLimit {
    int size = 0;            // 0: no limit
    TTextCounting counting;

    bool Limited() const { return size > 0; }
    // The length of `text` in the limit's unit.
    qsizetype Length(QStringView text) const;
    // True when there is no limit or `text` is not longer than it.
    bool Fits(QStringView text) const { return !Limited() || FittingPrefix(text) == text.size(); }
    // The UTF-16 length of the longest start of `text` that fits, made of
    // whole characters; text.size() when there is no limit.
    qsizetype FittingPrefix(QStringView text) const;
    // `text` cut to the longest start that fits (Paste's rule).
    QString Cut(const QString& text) const { return text.left(FittingPrefix(text)); }
};
