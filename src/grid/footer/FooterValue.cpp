// Numbers of data cells from stored values. Why the short cases are exact:
//
// A double v whose decimal form S has at most 15 significant digits (here:
// v * 10^k rounds to a whole number r below 10^15, k the most decimals up
// to 8 that allow it, and r / 10^k gives v back) is the double nearest to S, since the division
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
#include <cstring>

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

double TRoundedNumberMemo::Remember(double v, bool currency)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Currency and general numbers of the same value are different keys.
    // Currency and general numbers of the same value are different keys;
    // 0 marks an empty slot (no finite double gives ~0 or the tag).
    const std::uint64_t key = (bits ^ (currency ? 0x9E3779B97F4A7C15ull : 0)) + 1;
    if (slots_.empty() || (used_ + 1) * 2 > slots_.size())
        Grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = std::size_t((key * 0xFF51AFD7ED558CCDull) >> 20) & mask;
    while (slots_[i].key != 0) {
        if (slots_[i].key == key)
            return slots_[i].number;
        i = (i + 1) & mask;
    }
    const double number = currency ? RoundTrip(v, 'f', 4) : RoundTrip(v, 'g', 15);
    slots_[i] = {key, number};
    ++used_;
    return number;
}

void TRoundedNumberMemo::Grow()
{
    if (used_ >= kMaxEntries) {
        slots_.assign(slots_.size(), TSlot{});
        used_ = 0;
        return;
    }
    std::vector<TSlot> old = std::move(slots_);
    slots_.assign(old.empty() ? 1024 : old.size() * 2, TSlot{});
    const std::size_t mask = slots_.size() - 1;
    for (const TSlot& slot : old) {
        if (slot.key == 0)
            continue;
        std::size_t i = std::size_t((slot.key * 0xFF51AFD7ED558CCDull) >> 20) & mask;
        while (slots_[i].key != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

TFooterCellReader::TFooterCellReader(const TDBGridColumnItem& item, const TField* field, bool showBooleanFields,
                                     bool showMemoFields, const QLocale& locale, TRoundedNumberMemo* memo)
    : item_(item), field_(field), showBooleanFields_(showBooleanFields), showMemoFields_(showMemoFields),
      separators_(TNumberSeparators::Of(locale)), memo_(memo)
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

TFooterNumber TFooterCellReader::ReadStored(const TRowStore& store, std::size_t row) const
{
    if (constant_)
        return constantNumber_;
    const std::size_t column = std::size_t(field_->FieldNo());
    if (!plainLocale_)
        return ReadFooterNumber(field_->DisplayTextOf(store.Get(row, column)), separators_);
    switch (store.Kind(row, column)) {
    case TValueKind::Null:
        return TFooterNumber::EmptyText();
    case TValueKind::Integer:
        if (field_->DataType() != ftBoolean)
            return TFooterNumber::Of(double(store.Integer(row, column)));
        break;
    case TValueKind::Float:
        if (const std::optional<TFooterNumber> number = FromDouble(store.Float(row, column)))
            return *number;
        break;
    default:
        break;
    }
    return FromValue(store.Get(row, column));
}

void TFooterCellReader::AddStored(const TRowStore& store, std::size_t from, std::size_t to,
                                  TColumnCalculation& calc) const
{
    for (std::size_t r = from; r < to; ++r)
        calc.Add(ReadStored(store, r));
}

TFooterNumber TFooterCellReader::FromValue(const TValue& value) const
{
    switch (value.Kind()) {
    case TValueKind::Null:
        return TFooterNumber::EmptyText();
    case TValueKind::Integer:
        if (field_->DataType() == ftBoolean)
            break;
        return TFooterNumber::Of(double(value.AsInteger()));
    case TValueKind::Float:
        if (const std::optional<TFooterNumber> number = FromDouble(value.AsFloat()))
            return *number;
        break;
    default:
        break;
    }
    return ReadFooterNumber(field_->DisplayTextOf(value), separators_);
}

std::optional<TFooterNumber> TFooterCellReader::FromDouble(double v) const
{
    const TFieldType type = field_->DataType();
    if (!std::isfinite(v) || type == ftBoolean)
        return std::nullopt;
    if (type == ftCurrency) {
        if (std::abs(v) < 8589934592.0 && std::nearbyint(v * 1e4) / 1e4 == v)
            return TFooterNumber::Of(v);
        return TFooterNumber::Of(memo_ ? memo_->Fixed4(v) : RoundTrip(v, 'f', 4));
    }
    return FromFloat(v);
}

TFooterNumber TFooterCellReader::FromFloat(double v) const
{
    // The most decimals k (up to 8) that keep v * 10^k below 10^15; a
    // decimal form with fewer decimals passes this test too, since its
    // digits then end in zeros.
    int k = 8;
    while (k > 0 && std::abs(v) * kPowersOfTen[k] >= 1e15)
        --k;
    const double scale = kPowersOfTen[k];
    const double r = std::nearbyint(v * scale);
    if (std::abs(r) < 1e15 && r / scale == v)
        return TFooterNumber::Of(v);
    return TFooterNumber::Of(memo_ ? memo_->General15(v) : RoundTrip(v, 'g', 15));
}
