// Field text conversions.
//
// Numbers are read and written in Qt's default locale, so a test (or a user)
// with a decimal comma gets "12,5". Thousands separators are refused when a
// text is read, like any other stray character: the grid removes them itself
// before a second try. Whole numbers print without separators, floats with up
// to 15 significant digits, currency with two to four decimals. Dates print
// and read as yyyy-MM-dd (and hh:mm:ss), which is exact in every locale; the
// locale's short date form is read too. Booleans print as "True" and "False".

#include "Field.h"

#include "BooleanValue.h"
#include "DataSet.h"
#include "Decimal.h"
#include "Exception.h"
#include "FieldCurrency.h"
#include "MessageValue.h"
#include "NulCharacter.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

#include <cmath>
#include <limits>
#include <type_traits>

namespace {

QLocale NumberLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

std::string Utf8(const QString& text) { return text.toStdString(); }

QString FromBytes(std::string_view bytes) { return QString::fromUtf8(bytes.data(), qsizetype(bytes.size())); }

// The range of each whole-number type.
void IntegerRange(TFieldType type, qint64& low, qint64& high)
{
    switch (type) {
    case ftShortint: low = -128; high = 127; break;
    case ftByte: low = 0; high = 255; break;
    case ftSmallint: low = -32768; high = 32767; break;
    case ftWord: low = 0; high = 65535; break;
    case ftInteger: case ftAutoInc: low = std::numeric_limits<qint32>::min(); high = std::numeric_limits<qint32>::max(); break;
    case ftLongWord: low = 0; high = 4294967295LL; break;
    default: low = std::numeric_limits<qint64>::min(); high = std::numeric_limits<qint64>::max(); break;
    }
}

QString FloatText(double value)
{
    return NumberLocale().toString(value, 'g', 15);
}

QString CurrencyText(double value)
{
    const QLocale locale = NumberLocale();
    QString text = locale.toString(value, 'f', 4);
    // Trim to at least two decimals: 12.5000 -> 12.50, 1.2345 stays.
    const QString zero = locale.zeroDigit();
    for (int i = 0; i < 2 && text.endsWith(zero); ++i)
        text.chop(zero.size());
    return text;
}

QString DateText(const QString& stored, TFieldType type)
{
    // Stored as ISO text; show it as stored, without a zero time for dates.
    if (type == ftDate && stored.size() > 10 && stored.mid(10).trimmed() == QLatin1String("00:00:00"))
        return stored.left(10);
    return stored;
}

// Where the two-digit year section ("yy") of a date `format` stands among its
// number sections (day, month, hour, minute, ...), counted from 0, with the
// count of number sections in `sections`. -1 when the format has no single
// "yy" section, or has two number sections with nothing between them (then
// the numbers of a text cannot be told apart). Quoted text, names of days and
// months ("ddd", "MMMM"), AM/PM and time zones are not number sections.
int YearSectionIndex(const QString& format, int& sections)
{
    int year = -1;
    sections = 0;
    bool lastWasNumber = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            // Quoted text runs to the next lone quote; '' is a quote itself.
            for (++i; i < format.size(); ++i) {
                if (format[i] == QLatin1Char('\'')) {
                    if (i + 1 < format.size() && format[i + 1] == QLatin1Char('\''))
                        ++i;
                    else
                        break;
                }
            }
            ++i;
            lastWasNumber = false;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        i += run;
        const bool name = (c == QLatin1Char('d') || c == QLatin1Char('M')) && run > 2;
        if (!name && QStringView(u"dMyhHmsz").contains(c)) {
            if (lastWasNumber || (c == QLatin1Char('y') && (run != 2 || year >= 0)))
                return -1;
            if (c == QLatin1Char('y'))
                year = sections;
            ++sections;
            lastWasNumber = true;
        } else {
            lastWasNumber = false;
        }
    }
    return year;
}

// `text` with its two-digit year written out in four digits by the rule of
// FromLocaleText ("00" -> "2000", "96" -> "1996"), in the digits the text
// uses; empty when the text's numbers do not match the number sections of
// `format` one for one or the year is not two digits.
QString WithFourDigitYear(const QString& text, const QString& format)
{
    int sections = 0;
    const int year = YearSectionIndex(format, sections);
    if (year < 0)
        return {};
    qsizetype at = -1, length = 0;
    int numbers = 0;
    for (qsizetype i = 0; i < text.size();) {
        if (!text[i].isDigit()) {
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < text.size() && text[end].isDigit())
            ++end;
        if (numbers++ == year) {
            at = i;
            length = end - i;
        }
        i = end;
    }
    if (numbers != sections || length != 2)
        return {};
    const QChar tens = text[at];
    const int yy = tens.digitValue() * 10 + text[at + 1].digitValue();
    const int century = yy >= 69 ? 19 : 20;
    // Decimal digits come in runs of ten, so the text's own zero is known.
    const char16_t zero = char16_t(tens.unicode() - tens.digitValue());
    const QChar prefix[] = {QChar(char16_t(zero + century / 10)), QChar(char16_t(zero + century % 10))};
    return QString(text).insert(at, prefix, 2);
}

// Reads `text` in the locale's date (or date-time) `format`. A format with a
// two-digit year ("dd.MM.yy") also takes four digits, and a two-digit year
// follows the platform's rule for them: 69 to 99 are 1969 to 1999, 00 to 68
// are 2000 to 2068. The two digits are written out in the text and read as a
// four-digit year, so that 29 February exists when the year the rule gives is
// a leap year (a plain two-digit read puts the year in the 1900s first and
// refuses "29.02.00", as 1900 was no leap year).
template <typename TWhen>
TWhen FromLocaleText(const QString& text, QString format)
{
    const QLocale locale;
    auto read = [&](const QString& t, const QString& f) {
        if constexpr (std::is_same_v<TWhen, QDate>)
            return locale.toDate(t, f);
        else
            return locale.toDateTime(t, f);
    };
    if (!format.contains(QLatin1String("yy")) || format.contains(QLatin1String("yyyy")))
        return read(text, format);
    const QString fourDigitFormat = QString(format).replace(QLatin1String("yy"), QLatin1String("yyyy"));
    const TWhen when = read(text, fourDigitFormat);
    if (when.isValid())
        return when;
    const QString expanded = WithFourDigitYear(text, format);
    if (expanded.isEmpty())
        return {};
    return read(expanded, fourDigitFormat);
}

bool ParseDate(const QString& text, QDate& date)
{
    const QLocale locale;
    date = QDate::fromString(text, Qt::ISODate);
    if (!date.isValid())
        date = FromLocaleText<QDate>(text, locale.dateFormat(QLocale::ShortFormat));
    if (!date.isValid())
        date = FromLocaleText<QDate>(text, locale.dateFormat(QLocale::LongFormat));
    return date.isValid();
}

bool ParseDateTime(const QString& text, QDateTime& when)
{
    const QString t = text.trimmed();
    for (const char* format : {"yyyy-MM-dd hh:mm:ss.zzz", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd hh:mm", "yyyy-MM-ddThh:mm:ss"}) {
        when = QDateTime::fromString(t, QLatin1String(format));
        if (when.isValid())
            return true;
    }
    QDate date;
    if (ParseDate(t, date)) {
        when = QDateTime(date, QTime(0, 0));
        return true;
    }
    when = FromLocaleText<QDateTime>(t, QLocale().dateTimeFormat(QLocale::ShortFormat));
    return when.isValid();
}

} // namespace

TField::TField(TDataSet& dataSet, int fieldNo, const QString& name, TFieldType type, int size)
    : dataSet_(dataSet), fieldNo_(fieldNo), name_(name), type_(type), size_(size),
      alignment_(IsNumericType(type) ? taRightJustify : taLeftJustify)
{
}

TTextLimit TField::TextLimit() const
{
    switch (type_) {
    case ftString: case ftFixedChar: case ftWideString: case ftWideMemo:
        return {size_, counting_};
    default:
        return {0, counting_};
    }
}

TValue TField::Value() const { return dataSet_.CurrentValue(fieldNo_); }

TValue TField::ValueAt(int recordIndex) const { return dataSet_.ValueAt(recordIndex, fieldNo_); }

namespace {

constexpr QChar kCutMark(0x2026);

// The first `chars` characters of UTF-8 `bytes`, decoding at most 4 bytes
// per character (no character takes more).
QString HeadOf(std::string_view bytes, qsizetype chars)
{
    QString head = FromBytes(bytes.substr(0, std::size_t(chars) * 4)).left(chars);
    if (!head.isEmpty() && head.back().isHighSurrogate())
        head.chop(1);
    return head;
}

// The last `chars` characters, starting at a character's first byte.
QString TailOf(std::string_view bytes, qsizetype chars)
{
    std::size_t from = bytes.size() > std::size_t(chars) * 4 ? bytes.size() - std::size_t(chars) * 4 : 0;
    while (from < bytes.size() && (static_cast<unsigned char>(bytes[from]) & 0xC0) == 0x80)
        ++from;
    QString tail = FromBytes(bytes.substr(from)).right(chars);
    if (!tail.isEmpty() && tail.front().isLowSurrogate())
        tail.remove(0, 1);
    return tail;
}

} // namespace

QString ShortenedText(const QString& text, qsizetype maxChars)
{
    if (maxChars <= 0 || text.size() <= 2 * maxChars)
        return text;
    QString head = text.left(maxChars);
    if (head.back().isHighSurrogate())
        head.chop(1);
    QString tail = text.right(maxChars);
    if (tail.front().isLowSurrogate())
        tail.remove(0, 1);
    return head + kCutMark + tail;
}

QString TField::DisplayTextAt(int recordIndex, qsizetype maxChars) const
{
    const TValue value = ValueAt(recordIndex);
    // A plain text is its display text: a long one is decoded only where a
    // cell can show it. More than 8 bytes per kept character means more
    // than 2 * maxChars characters.
    const bool plainText = value.Kind() == TValueKind::Text && type_ != ftDate && type_ != ftDateTime &&
                           !IsFloatType(type_);
    if (maxChars > 0 && plainText && value.AsBytes().size() > std::size_t(maxChars) * 8)
        return HeadOf(value.AsBytes(), maxChars) + kCutMark + TailOf(value.AsBytes(), maxChars);
    return ShortenedText(DisplayTextOf(value), maxChars);
}

bool TField::AsBoolean() const { return BooleanValue(Value()); }

QString TField::DisplayTextOf(const TValue& value) const
{
    switch (value.Kind()) {
    case TValueKind::Null:
        return {};
    case TValueKind::Integer:
        if (type_ == ftBoolean)
            return value.AsInteger() ? QStringLiteral("True") : QStringLiteral("False");
        if (type_ == ftCurrency)
            return CurrencyText(double(value.AsInteger()));
        return NumberLocale().toString(value.AsInteger());
    case TValueKind::Float:
        if (type_ == ftCurrency)
            return CurrencyText(value.AsFloat());
        if (IsIntegerType(type_) && value.AsFloat() == std::trunc(value.AsFloat()) && std::abs(value.AsFloat()) < 1e15)
            return NumberLocale().toString(qint64(value.AsFloat()));
        return FloatText(value.AsFloat());
    case TValueKind::Text:
        if (type_ == ftCurrency) // an exact amount (FieldCurrency.h)
            return CurrencyExactText(value.AsBytes(), NumberLocale(), 2);
        if (type_ == ftDate || type_ == ftDateTime)
            return DateText(FromBytes(value.AsBytes()), type_);
        if (IsFloatType(type_)) {
            // An exact decimal kept as text ("12.50"): only the separator
            // follows the locale.
            QString text = FromBytes(value.AsBytes());
            return text.replace(QLatin1Char('.'), NumberLocale().decimalPoint());
        }
        return FromBytes(value.AsBytes());
    case TValueKind::Blob:
        return QString::fromLatin1(value.AsBytes().data(), qsizetype(value.AsBytes().size()));
    }
    return {};
}

QString TField::EditTextOf(const TValue& value) const
{
    // The edit text of a number carries every digit it has; for currency that
    // means no padding to two decimals. (Whole amounts may be stored as
    // integers.)
    if (type_ == ftCurrency && value.Kind() == TValueKind::Float)
        return FloatText(value.AsFloat());
    if (type_ == ftCurrency && value.Kind() == TValueKind::Integer)
        return NumberLocale().toString(value.AsInteger());
    if (type_ == ftCurrency && value.Kind() == TValueKind::Text)
        return CurrencyExactText(value.AsBytes(), NumberLocale(), 0);
    return DisplayTextOf(value);
}

TValue TField::ValueFromText(const QString& text) const
{
    if (text.isEmpty())
        return {};
    if (HoldsNulCharacter(text))
        throw EConvertError(NulCharacterMessage(DisplayName()));
    const QLocale locale = NumberLocale();
    if (IsIntegerType(type_)) {
        bool ok = false;
        const qint64 v = locale.toLongLong(text.trimmed(), &ok);
        if (!ok)
            throw EConvertError(FormatMessage("'%s' is not a valid integer value for field '%s'",
                                              {MessageValue(text), Utf8(DisplayName())}));
        qint64 low, high;
        IntegerRange(type_, low, high);
        if (v < low || v > high)
            throw EConvertError(FormatMessage("%s is not a valid value for field '%s'. The allowed range is %s to %s",
                                              {MessageValue(text), Utf8(DisplayName()), std::to_string(low), std::to_string(high)}));
        return TValue::Integer(v);
    }
    if (type_ == ftFMTBcd) {
        // An exact decimal: every digit typed is kept, as canonical text
        // (Decimal.h); no double on the way.
        QString t = text.trimmed();
        t.replace(locale.decimalPoint(), QLatin1String("."));
        if (const std::optional<std::string> exact = CanonicalDecimal(Utf8(t)))
            return TValue::Text(*exact);
        throw EConvertError(FormatMessage("'%s' is not a valid floating point value for field '%s'",
                                          {MessageValue(text), Utf8(DisplayName())}));
    }
    if (IsFloatType(type_)) {
        bool ok = false;
        double v = locale.toDouble(text.trimmed(), &ok);
        if (!ok || !std::isfinite(v))
            throw EConvertError(FormatMessage("'%s' is not a valid floating point value for field '%s'",
                                              {MessageValue(text), Utf8(DisplayName())}));
        // Currency keeps every typed digit: the exact amount, rounded to
        // four decimals, as text (FieldCurrency.h).
        if (type_ == ftCurrency)
            if (const std::optional<TValue> exact = CurrencyValueFromText(text.trimmed(), locale))
                return *exact;
        if (type_ == ftCurrency)
            v = std::round(v * 10000.0) / 10000.0;
        else if (type_ == ftSingle)
            v = double(float(v));
        return TValue::Float(v);
    }
    switch (type_) {
    case ftBoolean: {
        bool truth = false;
        if (ParseBooleanText(text, truth))
            return TValue::Integer(truth ? 1 : 0);
        throw EConvertError(FormatMessage("'%s' is not a valid boolean value for field '%s'",
                                          {MessageValue(text), Utf8(DisplayName())}));
    }
    case ftDate: {
        QDate date;
        if (!ParseDate(text.trimmed(), date))
            throw EConvertError(FormatMessage("'%s' is not a valid date", {MessageValue(text)}));
        return TValue::Text(Utf8(date.toString(QStringLiteral("yyyy-MM-dd"))));
    }
    case ftTime: {
        // A time of day is stored as "hh:mm:ss"; a date in front of it is
        // dropped.
        const QString t = text.trimmed();
        QTime time;
        for (const char* format : {"hh:mm:ss", "h:mm:ss", "hh:mm", "h:mm", "hh:mm:ss.zzz"}) {
            time = QTime::fromString(t, QLatin1String(format));
            if (time.isValid())
                break;
        }
        if (!time.isValid())
            time = QLocale().toTime(t, QLocale::ShortFormat);
        QDateTime when;
        if (!time.isValid() && ParseDateTime(t, when) && t.contains(QLatin1Char(':')))
            time = when.time();
        if (!time.isValid())
            throw EConvertError(FormatMessage("'%s' is not a valid time", {MessageValue(text)}));
        return TValue::Text(Utf8(time.toString(QStringLiteral("hh:mm:ss"))));
    }
    case ftDateTime: {
        QDateTime when;
        if (!ParseDateTime(text, when))
            throw EConvertError(FormatMessage("'%s' is not a valid date and time", {MessageValue(text)}));
        return TValue::Text(Utf8(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))));
    }
    case ftBlob: case ftGraphic:
        return TValue::Blob(text.toLatin1().toStdString());
    case ftString: case ftFixedChar: case ftWideString: case ftWideMemo: {
        const TTextLimit limit = TextLimit();
        if (!limit.Fits(text)) {
            const qsizetype length = limit.Length(text);
            throw ETextTooLong(FormatMessage("The text is too long for field '%s', which holds at most %s %s; "
                                             "the text has %s.",
                                             {Utf8(DisplayName()), std::to_string(size_),
                                              UnitName(counting_, size_), std::to_string(length)}));
        }
        return TValue::Text(Utf8(text));
    }
    default:
        return TValue::Text(Utf8(text));
    }
}

void TField::SetText(const QString& text)
{
    SetValue(ValueFromText(text));
}

void TField::SetAsBoolean(bool value)
{
    SetValue(TValue::Integer(value ? 1 : 0));
}

void TField::SetValue(const TValue& value)
{
    dataSet_.SetCurrentValue(*this, value);
}
