/*
 * Matches the platform's paste keys and throws before pasting when the clipboard text holds a NUL
 * character.
 */
#include "EditorPaste.h"

#include "Clipboard.h"
#include "Exception.h"
#include "NulCharacter.h"

#include <QKeyEvent>
#include <QKeySequence>

bool IsEditorPasteKey(const QKeyEvent& event)
{
    return event.matches(QKeySequence::Paste);
}

void CheckTextForEditorPaste()
{
    if (HoldsNulCharacter(Clipboard()->AsText()))
        throw EConvertError(kNulCharacterPasteMessage);
}
