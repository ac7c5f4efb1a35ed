#pragma once
// The editor kind the grid offers for a data cell before the window's
// OnGetEditorType has its say.

#include "ColumnItem.h"
#include "GridTypes.h"

class TField;

// - a read-only or auto-increment field, or a ReadOnly definition: edNone
//   (no editor, and the window is not asked);
// - the definition's Editor when it is not edNormal;
// - otherwise the default of the field's type: edNumeric for whole numbers,
//   edFloat for floating point and currency, edDateEdit for dates,
//   edTimeEdit for times, edNormal for the rest;
// - without a definition: `defaultEditor`.
TEditorType PresetEditorType(const TDBGridColumnItem* item, const TField* field, TEditorType defaultEditor = edNormal);

// True for the kinds whose editor is a text box (edNormal, edNumeric to
// edPassword, edLowerCase, edUpperCase, edValidChars, edPositiveFloat).
bool IsTextEditorKind(TEditorType kind);
