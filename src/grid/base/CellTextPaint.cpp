#include "CellTextPaint.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

qsizetype ShownChars(int width) { return 2 * qsizetype(std::max(width, 0)) + 32; }

QString FittedCellText(const QFontMetrics& metrics, int width, Qt::Alignment alignment, const QString& text)
{
    // Most cell texts are short: no character is wider than maxWidth, so
    // these fit without being laid out twice.
    if (text.size() * qsizetype(metrics.maxWidth()) <= width || metrics.horizontalAdvance(text) <= width)
        return text;
    const Qt::TextElideMode mode = alignment.testFlag(Qt::AlignRight)     ? Qt::ElideLeft
                                   : alignment.testFlag(Qt::AlignHCenter) ? Qt::ElideMiddle
                                                                          : Qt::ElideRight;
    return metrics.elidedText(text, mode, width);
}

void DrawCellText(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text)
{
    // One line: line breaks show as spaces, and are measured as such.
    QString line = text;
    if (line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r')))
        line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString shown = FittedCellText(painter.fontMetrics(), rect.width(), alignment, line);
    painter.drawText(rect, int(alignment) | Qt::TextSingleLine, shown);
}
