#pragma once
// TClipboard: the system clipboard, Unicode text only. Tests read it back in
// the same process (the offscreen platform keeps an in-process clipboard).

#include "Exception.h"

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
};

// The one clipboard object.
TClipboard* Clipboard();
