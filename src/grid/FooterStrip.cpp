// The footer strip. It is painted after the data rows, over the lowest part
// of the data area: first the whole strip in the grid's colour, then each
// cell like a fixed cell (the footer's Color, raised edges, grid lines) in
// the grid's FixedFont, with its text aligned as its column's data. No check
// box and no record indicator is drawn there. A BorderColor other than
// clNone draws a line along the strip's top edge. While a notice is set
// (SetFooterNotice: the progress of a long read) the strip is one raised
// cell showing that text from its left edge instead.

#include "FooterStrip.h"

#include "CellTextPaint.h"

#include "DataGrid.h"

#include <QPainter>

TFooterStripGeometry FooterStripGeometry(const TGridLayout& layout)
{
    TFooterStripGeometry g;
    const int footerRow = layout.FooterRow();
    if (footerRow < 0)
        return g;
    const TGridGeometry& geometry = layout.Geometry();
    g.strip = QRect(0, layout.DataAreaBottom(), geometry.viewportWidth, layout.FooterHeight());
    int right = 0;
    auto add = [&](int col) {
        const QRect rect = layout.CellRect(col, footerRow);
        if (rect.isEmpty())
            return;
        g.cells.push_back({col, rect});
        right = std::max(right, rect.right() + 1);
    };
    for (int c = 0; c < geometry.fixedCols && c < layout.ColCount(); ++c)
        add(c);
    for (int c = std::max(layout.LeftCol(), geometry.fixedCols); c <= layout.LastVisibleCol(); ++c)
        add(c);
    g.underColumns = QRect(0, g.strip.top(), std::min(right, geometry.viewportWidth), g.strip.height());
    return g;
}

void TDataGrid::PaintFooterStrip(QPainter& painter, const TGridLayout& layout)
{
    const TFooterStripGeometry g = FooterStripGeometry(layout);
    if (g.strip.isEmpty())
        return;
    painter.save();
    painter.setClipRect(g.strip);
    painter.fillRect(g.strip, ColorToQColor(color_));
    const QFont font = MakeFont(fixedFont_);
    const QColor textColor = ColorToQColor(fixedFont_.color);
    if (!footerNotice_.isEmpty()) {
        painter.fillRect(g.strip, ColorToQColor(footer_.Color));
        painter.setFont(font);
        painter.setPen(textColor);
        DrawCellText(painter, g.strip.adjusted(4, 2, -3, -1), Qt::AlignLeft | Qt::AlignVCenter, footerNotice_);
        PaintGridLines(painter, g.strip, true);
        painter.restore();
        return;
    }
    for (const TFooterStripCell& cell : g.cells) {
        painter.fillRect(cell.rect, ColorToQColor(footer_.Color));
        const QString text = footer_.Text(cell.col);
        if (!text.isEmpty()) {
            const Qt::Alignment alignment =
                cell.col < fixedCols_ ? Qt::AlignLeft : DataCellStyle(cell.col).alignment;
            painter.setFont(font);
            painter.setPen(textColor);
            const Qt::Alignment vertical = vAlignment_ == vtaCenter   ? Qt::AlignVCenter
                                           : vAlignment_ == vtaBottom ? Qt::AlignBottom
                                                                      : Qt::AlignTop;
            DrawCellText(painter, cell.rect.adjusted(2, 2, -3, -1), alignment | vertical, text);
        }
        PaintGridLines(painter, cell.rect, true);
    }
    if (footer_.BorderColor != clNone) {
        painter.setPen(ColorToQColor(footer_.BorderColor));
        painter.drawLine(g.strip.topLeft(), g.strip.topRight());
    }
    painter.restore();
}
