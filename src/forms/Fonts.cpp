/*
 * Registers the Tahoma font files, records the family they give, and maps the stored names "MS
 * Sans Serif" and "Tahoma" onto it or onto the system's general font. MakeFont and ApplyFont then
 * build a widget's font and text colours from a stored TFont. The recorded family is shared state,
 * so ResolveFontFamily answers differently before and after a successful registration.
 */
#include "Fonts.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

namespace {

QString& TahomaFamily()
{
    // Built on first use; every function here reads an empty value as "no registered Tahoma".
    static QString family;  // empty until the font files are registered
    return family;
}

QString DefaultSansFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

} // namespace

bool RegisterDesignFonts(const QString& folder)
{
    // Once a family is recorded, a repeat call returns at once and leaves the substitutions as
    // they are.
    if (!TahomaFamily().isEmpty())
        return true;
    for (const char* file : {"tahoma.ttf", "tahomabd.ttf"}) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(file);
        if (!QFileInfo::exists(path))
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        // A missing file is skipped, not an error, and only the first family found is kept.
        if (!families.isEmpty() && TahomaFamily().isEmpty())
            TahomaFamily() = families.first();
    }
    const QString target = TahomaFamily().isEmpty() ? DefaultSansFamily() : TahomaFamily();
    // Removing first leaves exactly one substitute, even when this runs more than once.
    QFont::removeSubstitutions(QStringLiteral("MS Sans Serif"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), target);
    // Tahoma is substituted only when no file supplied it, so a registered Tahoma resolves to
    // itself.
    if (TahomaFamily().isEmpty()) {
        QFont::removeSubstitutions(QStringLiteral("Tahoma"));
        QFont::insertSubstitution(QStringLiteral("Tahoma"), target);
    }
    return !TahomaFamily().isEmpty();
}

QString ResolveFontFamily(const QString& name)
{
    // The packaged "MS Sans Serif" is bitmap-only with broken metrics, so the
    // name is mapped even where such a font is installed.
    if (name.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("Tahoma"), Qt::CaseInsensitive) == 0)
        return TahomaFamily().isEmpty() ? DefaultSansFamily() : TahomaFamily();
    return name;
}

QFont MakeFont(const TFont& stored)
{
    QFont font(ResolveFontFamily(stored.name));
    // Heights -11 and 11 both give 11 pixels; a height of 0 also falls back to 11.
    font.setPixelSize(stored.height < 0 ? -stored.height : (stored.height > 0 ? stored.height : 11));
    font.setBold(stored.bold);
    font.setItalic(stored.italic);
    font.setUnderline(stored.underline);
    return font;
}

void ApplyFont(QWidget* widget, const TFont& stored)
{
    widget->setFont(MakeFont(stored));
    QPalette palette = widget->palette();
    const QColor color = ColorToQColor(stored.color);
    // Only the Active and Inactive groups are set, so the Disabled group keeps the palette's own
    // text colours.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, color);
        palette.setColor(QPalette::Inactive, role, color);
    }
    widget->setPalette(palette);
}
