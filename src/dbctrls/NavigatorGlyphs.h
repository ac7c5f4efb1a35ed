#pragma once
// The glyphs of the navigator's buttons, drawn with QPainter.

#include "DBNavigator.h"

class QPainter;
class QRect;

// Draws `button`'s glyph centred in `rect`: black when enabled, grey with a
// white emboss when disabled. Leaves the painter's state as it found it.
void DrawNavigatorGlyph(QPainter& painter, const QRect& rect, TNavigateBtn button, bool enabled);
