#pragma once
// Cell text that does not fit its cell is elided instead of clipped. A
// clipped right-aligned number shows only its last digits (4501500.00 would
// read 501500.00), a plausible but wrong value; the ellipsis marks the cut
// on the side the alignment pushes out of view.

#include <QRect>
#include <QString>
#include <Qt>

class QPainter;

// Draws `text` on one line inside `rect` with `alignment` (horizontal and
// vertical flags) in the painter's font. Text wider than `rect` loses
// characters on its left when right-aligned, in its middle when centred and
// on its right otherwise, and shows an ellipsis there.
void DrawCellText(QPainter& painter, const QRect& rect, Qt::Alignment alignment, const QString& text);

// The text as DrawCellText shows it in `width` pixels of `metrics`' font.
class QFontMetrics;
QString FittedCellText(const QFontMetrics& metrics, int width, Qt::Alignment alignment, const QString& text);

// How many characters from each end of a text a cell `width` pixels wide
// can show at most: every character that takes room takes at least a
// pixel, and marks that take none come at most one per such character. A
// text shortened to that many at each end (ShortenedText) draws exactly as
// the whole text does.
qsizetype ShownChars(int width);
