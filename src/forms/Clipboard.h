#pragma once
// TClipboard: the system clipboard, Unicode text only. Tests read it back in
// the same process (the offscreen platform keeps an in-process clipboard).
//
// It also tells whether the clipboard still holds the text of this
// program's last SetAsText: Qt keeps the data it put there until another
// program or control takes the clipboard over, and then deletes it.

#include "Exception.h"

#include <QMimeData>
#include <QPointer>
#include <QString>

// Raised when the clipboard cannot be used:
//   "Cannot open clipboard: %s"
class EClipboardException : public Exception
{
public:
    using Exception::Exception;
};

class TClipboard
{
public:
    // Replaces the whole content by `text`. Throws EClipboardException when
    // there is no clipboard or it does not take the text.
    void SetAsText(const QString& text);
    // The text on the clipboard; empty when it holds none.
    // Throws EClipboardException when there is no clipboard.
    QString AsText() const;
    // True when the clipboard holds text. Throws as AsText.
    bool HasText() const;
    // True while the clipboard holds the text of this object's last
    // SetAsText, unchanged: nothing (another program, an editor's own copy)
    // has replaced it since. Throws as AsText.
    bool OwnsText() const;

private:
    // The data of the last SetAsText; null once the clipboard dropped it.
    QPointer<QMimeData> ownData_;
};

// The one clipboard object.
TClipboard* Clipboard();
