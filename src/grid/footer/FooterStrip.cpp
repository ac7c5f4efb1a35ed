// The footer strip. It is painted after the data rows, over the lowest part
// of the data area: first the whole strip in the grid's colour, then each
// cell like a fixed cell (the footer's Color, raised edges, grid lines) in
// the grid's FixedFont, with its text aligned as its column's data. No check
// box and no record indicator is drawn there. A BorderColor other than
// clNone draws a line along the strip's top edge. While a notice is set
// (SetFooterNotice: the progress of a long read) the strip is one raised
// cell showing that text from its left edge instead.
//
// A figure wider than its cell runs on into empty neighbouring cells
// (FooterOverflow.h): the span is painted as one cell, without the grid
// lines inside it. The mouse resting on a footer cell shows its whole
// figure in a tooltip, also over the cells a figure ran on into.

#include "FooterStrip.h"

#include "CellTextPaint.h"
#include "FooterOverflow.h"

#include "DataGrid.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace {

// The text's room inside a footer cell.
QRect TextRect(const QRect& cell) { return cell.adjusted(2, 2, -3, -1); }

} // namespace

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
    const Qt::Alignment vertical = vAlignment_ == vtaCenter   ? Qt::AlignVCenter
                                   : vAlignment_ == vtaBottom ? Qt::AlignBottom
                                                              : Qt::AlignTop;
    const std::vector<TFooterTextCell> cells = FooterTextCells(g);
    for (const TFooterTextCell& cell : cells) {
        painter.fillRect(cell.rect, ColorToQColor(footer_.Color));
        PaintGridLines(painter, cell.rect, true);
    }
    painter.setFont(font);
    painter.setPen(textColor);
    for (const TFooterSpan& span : FooterTextSpans(cells)) {
        const TFooterTextCell& owner = *std::find_if(cells.begin() + span.first, cells.begin() + span.last + 1,
                                                     [](const TFooterTextCell& c) { return !c.text.isEmpty(); });
        if (span.first != span.last) {
            painter.fillRect(span.rect, ColorToQColor(footer_.Color));
            PaintGridLines(painter, span.rect, true);
        }
        DrawCellText(painter, TextRect(span.rect), owner.alignment | vertical, owner.text);
    }
    if (footer_.BorderColor != clNone) {
        painter.setPen(ColorToQColor(footer_.BorderColor));
        painter.drawLine(g.strip.topLeft(), g.strip.topRight());
    }
    painter.restore();
}

std::vector<TFooterTextCell> TDataGrid::FooterTextCells(const TFooterStripGeometry& g) const
{
    std::vector<TFooterTextCell> cells;
    cells.reserve(g.cells.size());
    for (const TFooterStripCell& cell : g.cells) {
        const bool fixed = cell.col < fixedCols_;
        const QString text = footer_.Text(cell.col);
        const Qt::Alignment alignment =
            fixed || text.isEmpty() ? Qt::AlignLeft : DataCellStyle(cell.col).alignment & Qt::AlignHorizontal_Mask;
        cells.push_back({cell.rect, text, alignment, fixed});
    }
    return cells;
}

std::vector<TFooterSpan> TDataGrid::FooterTextSpans(const std::vector<TFooterTextCell>& cells) const
{
    const QFontMetrics metrics(MakeFont(fixedFont_));
    return FooterSpans(cells, [&](const QString& text, int width) {
        return metrics.horizontalAdvance(text) <= TextRect(QRect(0, 0, width, 1)).width();
    });
}

QString TDataGrid::FooterTextAt(const QPoint& pos) const
{
    const TFooterStripGeometry g = FooterStripGeometry(Layout());
    if (!footerNotice_.isEmpty() || !g.strip.contains(pos))
        return {};
    const std::vector<TFooterTextCell> cells = FooterTextCells(g);
    for (const TFooterSpan& span : FooterTextSpans(cells)) {
        if (!span.rect.contains(pos))
            continue;
        for (int i = span.first; i <= span.last; ++i) {
            if (!cells[i].text.isEmpty())
                return cells[i].text;
        }
    }
    return {};
}

bool TDataGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = FooterTextAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}
