#pragma once
// The clipboard's text pasted into an open cell editor with the keyboard
// (Ctrl+V, Shift+Insert): a text holding a NUL character (code 0) is
// refused before the editor takes it, with a message, and the editor keeps
// its text. The field would refuse such a value anyway (NulCharacter.h),
// but only when the edit ends, where a refused text is dropped without a
// word; refused at the key, the user learns why nothing was pasted.

class QKeyEvent;

// True when `event` is one of the platform's paste keys.
bool IsEditorPasteKey(const QKeyEvent& event);

// Throws EConvertError kNulCharacterPasteMessage when the clipboard's text
// holds a NUL character; EClipboardException when there is no clipboard.
void CheckTextForEditorPaste();
