// The navigator glyphs as small vector shapes on a pixel grid around the
// button's centre: triangles with bars for the four moves, a plus and a
// minus for insert and delete, an upward triangle for edit, a check mark for
// post, a cross for cancel and a circular arrow for refresh. A disabled
// glyph is drawn twice, white one pixel down and right, then grey on top,
// which gives the engraved look of a greyed classic button.

#include "NavigatorGlyphs.h"

#include "Colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRect>

namespace {

void FillTriangle(QPainter& p, QPoint a, QPoint b, QPoint c)
{
    p.drawPolygon(QPolygon({a, b, c}));
}

// One glyph in `color`, centred on (0, 0).
void DrawShape(QPainter& p, TNavigateBtn button, const QColor& color)
{
    p.setPen(QPen(color, 1));
    p.setBrush(color);
    switch (button) {
    case nbFirst:
        p.fillRect(QRect(-4, -4, 2, 9), color);
        FillTriangle(p, {-1, 0}, {3, -4}, {3, 4});
        break;
    case nbPrior:
        FillTriangle(p, {-2, 0}, {2, -4}, {2, 4});
        break;
    case nbNext:
        FillTriangle(p, {2, 0}, {-2, -4}, {-2, 4});
        break;
    case nbLast:
        FillTriangle(p, {1, 0}, {-3, -4}, {-3, 4});
        p.fillRect(QRect(3, -4, 2, 9), color);
        break;
    case nbInsert:
        p.fillRect(QRect(-4, -1, 9, 2), color);
        p.fillRect(QRect(-1, -4, 2, 9), color);
        break;
    case nbDelete:
        p.fillRect(QRect(-4, -1, 9, 2), color);
        break;
    case nbEdit:
        FillTriangle(p, {0, -3}, {-4, 1}, {4, 1});
        p.fillRect(QRect(-4, 3, 9, 1), color);
        break;
    case nbPost:
        p.setPen(QPen(color, 2, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygon({{-4, 0}, {-1, 3}, {4, -3}}));
        break;
    case nbCancel:
        p.setPen(QPen(color, 2, Qt::SolidLine, Qt::SquareCap));
        p.drawLine(-3, -3, 3, 3);
        p.drawLine(-3, 3, 3, -3);
        break;
    case nbRefresh: {
        p.setPen(QPen(color, 2, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // Three quarters of a circle, open at the top right, with the arrow
        // head at its upper end pointing clockwise.
        p.drawArc(QRect(-4, -4, 9, 9), 60 * 16, 270 * 16);
        p.setPen(QPen(color, 1));
        p.setBrush(color);
        FillTriangle(p, {0, -6}, {4, -4}, {0, -1});
        break;
    }
    case nbApplyUpdates:
    case nbCancelUpdates:
        break;
    }
}

} // namespace

void DrawNavigatorGlyph(QPainter& painter, const QRect& rect, TNavigateBtn button, bool enabled)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QPoint centre(rect.left() + rect.width() / 2, rect.top() + rect.height() / 2);
    if (enabled) {
        painter.translate(centre);
        DrawShape(painter, button, ColorToQColor(clBtnText));
    } else {
        painter.translate(centre + QPoint(1, 1));
        DrawShape(painter, button, ColorToQColor(clBtnHighlight));
        painter.translate(-1, -1);
        DrawShape(painter, button, ColorToQColor(clBtnShadow));
    }
    painter.restore();
}
