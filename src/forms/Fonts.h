#pragma once
// Fonts as the stored designs give them, and their mapping onto installed
// fonts.
//
// A stored font names a family and a height in pixels: a negative height is
// the character height without internal leading (-11 gives an 11-pixel font,
// 8 point at 96 dots per inch); a positive height is the whole cell height,
// which we use as the pixel size as well. "Tahoma" comes from the font files
// that RegisterDesignFonts() adds; "MS Sans Serif" maps to it. When those
// files are missing both map to the default sans-serif font.

#include "Colors.h"

#include <QFont>
#include <QString>

class QWidget;

struct TFont {
    QString name = QStringLiteral("MS Sans Serif");
    int height = -11;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    TColor color = clWindowText;
};

// Adds tahoma.ttf and tahomabd.ttf from `folder` to the application's fonts
// and sets the family substitutions described above. Returns true when
// "Tahoma" is available afterwards. REQUIRES: a QGuiApplication exists.
// Safe to call more than once.
bool RegisterDesignFonts(const QString& folder = QStringLiteral("/usr/share/wine/fonts"));

// The installed family that a stored family name maps to.
QString ResolveFontFamily(const QString& name);

// The QFont for a stored font (its colour is not part of a QFont).
QFont MakeFont(const TFont& stored);

// Sets `widget`'s font and its text colours (window text, text, button text).
void ApplyFont(QWidget* widget, const TFont& stored);
