// The boolean truth rule and the toggle. Texts are compared after trimming
// blanks and folding letter case; the toggle keeps the letter case of the
// word it replaces: all capitals, a capital first letter, or all small.

#include "BooleanValue.h"

#include <QLocale>

#include <cmath>

namespace {

struct TWordPair {
    const char* yes;
    const char* no;
};

constexpr TWordPair kWordPairs[] = {
    {"true", "false"}, {"yes", "no"}, {"y", "n"}, {"on", "off"}, {"1", "0"},
};

QString FromBytes(std::string_view bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

// The pair `word` (already lower case) belongs to, and which side.
const TWordPair* FindWord(const QString& word, bool& isTrue)
{
    for (const TWordPair& pair : kWordPairs) {
        if (word == QLatin1String(pair.yes)) {
            isTrue = true;
            return &pair;
        }
        if (word == QLatin1String(pair.no)) {
            isTrue = false;
            return &pair;
        }
    }
    return nullptr;
}

// A text that reads as a number in the notation SQLite writes.
bool NumericText(const QString& text, double& number)
{
    bool ok = false;
    number = QLocale::c().toDouble(text, &ok);
    return ok && std::isfinite(number);
}

// `word` written in the letter case of `model`.
QString InCaseOf(const QString& model, const char* word)
{
    const QString lower = QString::fromLatin1(word);
    if (model.size() > 1 && model == model.toUpper() && model != model.toLower())
        return lower.toUpper();
    if (!model.isEmpty() && model.front().isUpper())
        return lower.left(1).toUpper() + lower.mid(1);
    return lower;
}

} // namespace

bool BooleanValue(const TValue& value)
{
    switch (value.Kind()) {
    case TValueKind::Integer:
        return value.AsInteger() != 0;
    case TValueKind::Float:
        return value.AsFloat() != 0;
    case TValueKind::Text: {
        const QString text = FromBytes(value.AsBytes()).trimmed();
        bool isTrue = false;
        if (FindWord(text.toLower(), isTrue))
            return isTrue;
        double number = 0;
        return NumericText(text, number) && number != 0;
    }
    case TValueKind::Null:
    case TValueKind::Blob:
        return false;
    }
    return false;
}

TValue ToggledBoolean(const TValue& value)
{
    const bool now = BooleanValue(value);
    switch (value.Kind()) {
    case TValueKind::Integer:
        return TValue::Integer(now ? 0 : 1);
    case TValueKind::Float:
        return TValue::Float(now ? 0.0 : 1.0);
    case TValueKind::Text: {
        const QString text = FromBytes(value.AsBytes()).trimmed();
        bool isTrue = false;
        if (const TWordPair* pair = FindWord(text.toLower(), isTrue))
            return TValue::Text(InCaseOf(text, isTrue ? pair->no : pair->yes).toStdString());
        double number = 0;
        if (NumericText(text, number))
            return TValue::Text(now ? "0" : "1");
        return TValue::Integer(1);
    }
    case TValueKind::Null:
    case TValueKind::Blob:
        return TValue::Integer(1);
    }
    return TValue::Integer(1);
}

bool ParseBooleanText(const QString& text, bool& result)
{
    const QString word = text.trimmed().toLower();
    return !word.isEmpty() && FindWord(word, result);
}
