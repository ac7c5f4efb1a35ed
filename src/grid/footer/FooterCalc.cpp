// Footer calculations. A column's result is accumulated in one pass in row
// order, so a sum of the same values always comes out the same, bit for
// bit, whichever way the numbers were obtained. Results are written with
// the standard library's locale-independent formatting, and only the
// decimal point is then put into the user's locale.

#include "FooterCalc.h"

#include <charconv>
#include <cmath>

bool IsComputedCalc(TColumnCalcType calc)
{
    return calc == acSUM || calc == acAVG || calc == acMIN;
}

void TColumnCalculation::AddSame(const TFooterNumber& number, std::int64_t rows)
{
    // Row by row, so that the sum rounds exactly as the single adds do.
    for (std::int64_t i = 0; i < rows; ++i)
        Add(number);
}

std::optional<double> TColumnCalculation::Result() const
{
    if (count_ == 0)
        return std::nullopt;
    switch (calc_) {
    case acSUM: return sum_;
    case acAVG: return sum_ / double(count_);
    case acMIN: return min_;
    default: return std::nullopt;
    }
}

QString FormatFooterFloat(const QString& format, double value, const QLocale& locale)
{
    // Parse "%[.N]{f,e,g}".
    std::chars_format style = std::chars_format::fixed;
    int precision = 2;
    bool understood = false;
    if (format.size() >= 2 && format.front() == QLatin1Char('%')) {
        QString conversion = format.mid(1);
        const QChar kind = conversion.back();
        conversion.chop(1);
        int digits = 6;
        bool ok = true;
        if (conversion.startsWith(QLatin1Char('.')))
            digits = conversion.mid(1).toInt(&ok);
        else if (!conversion.isEmpty())
            ok = false;
        if (ok && digits >= 0 && digits <= 30) {
            understood = true;
            precision = digits;
            if (kind == QLatin1Char('f'))
                style = std::chars_format::fixed;
            else if (kind == QLatin1Char('e'))
                style = std::chars_format::scientific;
            else if (kind == QLatin1Char('g'))
                style = std::chars_format::general;
            else
                understood = false;
        }
    }
    if (!understood) {
        style = std::chars_format::fixed;
        precision = 2;
    }
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("NAN") : (value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF"));
    char buffer[400];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, style, precision);
    if (error != std::errc())
        return QString();
    QString text = QString::fromLatin1(buffer, end - buffer);
    return text.replace(QLatin1Char('.'), locale.decimalPoint());
}
