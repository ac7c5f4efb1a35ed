#pragma once
// Where the footer strip's cells stand: a strip one row high along the
// bottom of the grid's viewport, with the fixed columns first and then the
// scrolling columns from LeftCol on, each as wide as its column, so the
// cells stay under their columns when the grid scrolls sideways. Plain
// geometry; the grid paints from it (FooterStrip.cpp).

#include "GridLayout.h"

#include <QRect>

#include <vector>

struct TFooterStripCell {
    int col = 0;
    QRect rect;  // viewport coordinates, grid line included
};

struct TFooterStripGeometry {
    QRect strip;                          // the whole strip; empty without a footer
    QRect underColumns;                   // the part the cells cover, from the left edge
    std::vector<TFooterStripCell> cells;  // left to right
};

TFooterStripGeometry FooterStripGeometry(const TGridLayout& layout);
