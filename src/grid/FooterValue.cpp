// Numbers of data cells from stored values. Why the short cases are exact:
//
// A double v whose decimal form S has at most 15 significant digits (here:
// v * 10^k is a whole number r below 10^15 for some k from 0 to 8, and
// r / 10^k gives v back) is the double nearest to S, since the division
// rounds correctly. The display text shows v to 15 significant digits, D,
// the 15-digit decimal nearest to v. Both S and D lie within half a unit in
// the last place of v, and two 15-digit decimals are always further apart
// than one unit in the last place of a double (10^-15 against 2.2 * 10^-16,
// relatively), so D is S and reads back as v. The same holds for currency,
// shown with four decimals, for |v| below 2^33, where a unit in the last
// place is far below 10^-4.

#include "FooterValue.h"

#include "DataSet.h"
#include "Field.h"

#include <cmath>

namespace {

bool PlainLocale(const QLocale& locale, const TNumberSeparators& separators)
{
    auto single = [](const QString& s) {
        if (s.size() != 1)
            return false;
        const QChar c = s[0];
        return !(c.isDigit() || c == QLatin1Char('e') || c == QLatin1Char('E') || c == QLatin1Char('+') ||
                 c == QLatin1Char('-') || c == QLatin1Char('<'));
    };
    return locale.zeroDigit() == QLatin1String("0") && locale.negativeSign() == QLatin1String("-") &&
           locale.positiveSign() == QLatin1String("+") &&
           (locale.exponential() == QLatin1String("e") || locale.exponential() == QLatin1String("E")) &&
           single(separators.decimal) && single(separators.thousands) && separators.decimal != separators.thousands;
}

// The value of `v` written as the display text writes it, in `format`
// with `precision` digits, and read back. The digits come from the same
// routine as the display text's (ties round alike); only the separators
// are the C locale's.
double RoundTrip(double v, char format, int precision)
{
    const QByteArray text = QString::number(v, format, precision).toLatin1();
    double result = v;
    ParseDecimal(std::string_view(text.constData(), std::size_t(text.size())), result);
    return result;
}

constexpr double kPowersOfTen[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};

} // namespace

TFooterCellReader::TFooterCellReader(const TDBGridColumnItem& item, const TField* field, bool showBooleanFields,
                                     bool showMemoFields, const QLocale& locale)
    : item_(item), field_(field), showBooleanFields_(showBooleanFields), showMemoFields_(showMemoFields),
      separators_(TNumberSeparators::Of(locale))
{
    plainLocale_ = PlainLocale(locale, separators_);
    if (IsCheckBoxColumn(item, field, showBooleanFields) || !field) {
        constant_ = true;
        constantNumber_ = TFooterNumber::EmptyText();
    } else if (field->IsBlob() && !showMemoFields) {
        constant_ = true;
        constantNumber_ = ReadFooterNumber(field->DataType() == ftGraphic ? QStringLiteral("(GRAPHIC)")
                                                                         : QStringLiteral("(MEMO)"),
                                           separators_);
    }
}

TFooterNumber TFooterCellReader::ReadByText(int recordIndex) const
{
    return ReadFooterNumber(DataCellContent(item_, field_, recordIndex, showBooleanFields_, showMemoFields_).text,
                            separators_);
}

TFooterNumber TFooterCellReader::Read(int recordIndex) const
{
    if (recordIndex < 0)
        return TFooterNumber::EmptyText();
    if (constant_)
        return constantNumber_;
    if (!plainLocale_)
        return ReadByText(recordIndex);
    return FromValue(field_->ValueAt(recordIndex));
}

TFooterNumber TFooterCellReader::FromValue(const TValue& value) const
{
    const TFieldType type = field_->DataType();
    switch (value.Kind()) {
    case TValueKind::Null:
        return TFooterNumber::EmptyText();
    case TValueKind::Integer:
        if (type == ftBoolean)
            break;
        return TFooterNumber::Of(double(value.AsInteger()));
    case TValueKind::Float: {
        const double v = value.AsFloat();
        if (!std::isfinite(v) || type == ftBoolean)
            break;
        if (type == ftCurrency) {
            if (std::abs(v) < 8589934592.0 && std::nearbyint(v * 1e4) / 1e4 == v)
                return TFooterNumber::Of(v);
            return TFooterNumber::Of(RoundTrip(v, 'f', 4));
        }
        return FromFloat(v);
    }
    default:
        break;
    }
    return ReadFooterNumber(field_->DisplayTextOf(value), separators_);
}

TFooterNumber TFooterCellReader::FromFloat(double v) const
{
    for (const double scale : kPowersOfTen) {
        const double r = std::nearbyint(v * scale);
        if (std::abs(r) >= 1e15)
            break;
        if (r / scale == v)
            return TFooterNumber::Of(v);
    }
    return TFooterNumber::Of(RoundTrip(v, 'g', 15));
}
