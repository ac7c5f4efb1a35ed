/*
 * Works out the editor kind for a data cell from its column definition and field, and tells which
 * kinds are edited in the plain text box.
 */
#include "EditorChoice.h"

#include "Field.h"

TEditorType PresetEditorType(const TDBGridColumnItem* item, const TField* field, TEditorType defaultEditor)
{
    if (!item)
        return defaultEditor;
    // Read-only takes precedence over any Editor the definition names, so a locked or
    // auto-increment field gets no editor even when one is set.
    if (item->ReadOnly || (field && (field->ReadOnly() || field->AutoIncrement())))
        return edNone;
    if (item->Editor != edNormal)
        return item->Editor;
    if (!field)
        return edNormal;
    switch (field->DataType()) {
    case ftSmallint: case ftInteger: case ftWord: case ftLargeint:
        return edNumeric;
    case ftFloat: case ftCurrency:
        return edFloat;
    case ftDate:
        return edDateEdit;
    case ftTime:
        return edTimeEdit;
    default:
        return edNormal;
    }
}

bool IsTextEditorKind(TEditorType kind)
{
    // The range test depends on edNumeric through edPassword being consecutive values of
    // TEditorType.
    return kind == edNormal || (kind >= edNumeric && kind <= edPassword) || kind == edLowerCase ||
           kind == edUpperCase || kind == edValidChars || kind == edPositiveFloat;
}
