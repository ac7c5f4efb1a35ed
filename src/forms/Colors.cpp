/*
 * Converts a TColor to a QColor. clNone becomes transparent, a negative value picks a fixed system
 * colour by its low byte, and any other value is read as red, green and blue bytes.
 */
#include "Colors.h"

QColor ColorToQColor(TColor color)
{
    if (color == clNone)
        return QColor(Qt::transparent);
    if (color < 0) {
        // System colours: the classic desktop scheme.
        switch (color & 0xFF) {
        case 0x05: return QColor(0xFF, 0xFF, 0xFF);  // clWindow
        case 0x08: return QColor(0x00, 0x00, 0x00);  // clWindowText
        case 0x0D: return QColor(0x00, 0x78, 0xD7);  // clHighlight
        case 0x0E: return QColor(0xFF, 0xFF, 0xFF);  // clHighlightText
        case 0x0F: return QColor(0xF0, 0xF0, 0xF0);  // clBtnFace
        case 0x10: return QColor(0xA0, 0xA0, 0xA0);  // clBtnShadow
        case 0x11: return QColor(0x6D, 0x6D, 0x6D);  // clGrayText
        case 0x12: return QColor(0x00, 0x00, 0x00);  // clBtnText
        case 0x14: return QColor(0xFF, 0xFF, 0xFF);  // clBtnHighlight
        case 0x15: return QColor(0x69, 0x69, 0x69);  // cl3DDkShadow
        case 0x16: return QColor(0xE3, 0xE3, 0xE3);  // cl3DLight
        // Any system index not listed falls back to black.
        default: return QColor(0, 0, 0);
        }
    }
    // Red is in the low byte, green in the next and blue above it: 0x00FF8000 gives red 0x00,
    // green 0x80 and blue 0xFF.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}
