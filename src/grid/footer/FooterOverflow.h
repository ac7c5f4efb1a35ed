#pragma once
// Footer figures that do not fit their cell. As a spreadsheet draws a long
// text, a footer figure wider than its cell runs on into the neighbouring
// footer cells on the side its alignment leaves open (left of a
// right-aligned figure, right of a left-aligned one, both sides of a
// centred one) as long as those cells show nothing, until it fits; a
// figure that still does not fit keeps its ellipsis. Cells of fixed
// columns never take a figure in. Plain geometry over the strip's cells;
// the strip paints the spans (FooterStrip.cpp), and its tooltip finds the
// figure under the mouse with them.

#include "FooterStrip.h"

#include <QRect>
#include <QString>
#include <Qt>

#include <functional>
#include <vector>

// One footer cell as the strip shows it.
struct TFooterTextCell {
    QRect rect;                 // the cell, grid line included
    QString text;               // empty: the cell shows nothing
    Qt::Alignment alignment;    // horizontal alignment of its text
    bool fixed = false;         // a fixed column's cell: never taken in
};

// Where one figure is drawn: cells [first, last] of the strip, as one.
struct TFooterSpan {
    int first = 0;
    int last = 0;
    QRect rect;
};

// The spans of the cells that show a text, left to right. `fits` says
// whether a text fits a span `width` pixels wide (its own margins
// included). Each cell belongs to at most one span; the cells are those of
// one strip, side by side, left to right. A cell is taken in by the first
// figure that needs it.
std::vector<TFooterSpan> FooterSpans(const std::vector<TFooterTextCell>& cells,
                                     const std::function<bool(const QString& text, int width)>& fits);
