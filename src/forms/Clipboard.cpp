/*
 * Reaches the system clipboard only through a running GUI application. It turns the lack of one,
 * or a write the clipboard does not keep, into EClipboardException.
 */
#include "Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QClipboard* SystemClipboard()
{
    // qobject_cast gives null for a core-only application or for none at all, so clipboard() is
    // only called on a GUI application.
    QClipboard* clipboard = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::clipboard()
                                : nullptr;
    if (!clipboard)
        throw EClipboardException(FormatMessage("Cannot open clipboard: %s", {"no clipboard is available"}));
    return clipboard;
}

} // namespace

TClipboard* Clipboard()
{
    static TClipboard clipboard;
    return &clipboard;
}

void TClipboard::SetAsText(const QString& text)
{
    QClipboard* clipboard = SystemClipboard();
    auto* data = new QMimeData;
    data->setText(text);
    clipboard->setMimeData(data);  // replaces every format the clipboard held
    // Reading the text back detects a clipboard that did not take the new text.
    if (clipboard->text() != text)
        throw EClipboardException(FormatMessage("Cannot open clipboard: %s", {"the text was not accepted"}));
}

QString TClipboard::AsText() const
{
    return SystemClipboard()->text();
}

bool TClipboard::HasText() const
{
    const QMimeData* data = SystemClipboard()->mimeData();
    return data && data->hasText();
}
