#pragma once
// Column set-up: how the grid's columns are formed from its column
// definitions and from the table's fields when the table opens and closes.
// Plain functions over the definitions and the grid's column widths, so
// that tests can walk tables of field lists without a dataset.

#include "ColumnItem.h"
#include "FieldType.h"

#include <QString>

#include <vector>

// What set-up needs to know of one field of the table.
struct TFieldInfo {
    QString name;
    TFieldType type = ftString;
    int size = 0;
    bool visible = true;
    TAlignment alignment = taLeftJustify;
    QString editMask;
};

struct TColumnSetupSettings {
    bool autoCreateColumns = true;
    bool autoRemoveColumns = true;
    TColor gridColor = clWindow;
    int defaultColWidth = 64;
};

// Forms the columns for an opened table with the fields `fields` (all of
// them, in the table's order). `widths` holds the grid's width of every
// column position, so its size is the grid's ColCount; it is resized with
// the columns. Definitions' widths follow their positions afterwards.
//
// - Some definition names a field: the definitions are "defined columns".
//   With autoRemoveColumns, every definition naming a field the table lacks
//   (letter case aside) is deleted and the ones after it move left, while
//   widths stay with the positions; then the grid switches to automatic
//   columns. Without deletions nothing else changes.
// - No definition names a field, or one was deleted: "automatic columns"
//   (only with autoCreateColumns): one column per visible field plus column
//   0; missing definitions are added copying the one before them; every
//   unnamed definition from position 1 on is bound to the visible field at
//   its position.
// Returns true when automatic columns were made.
bool SetUpColumnsOnOpen(TDBGridColumnCollection& columns, std::vector<int>& widths,
                        const std::vector<TFieldInfo>& fields, const TColumnSetupSettings& settings);

// Column set-up when the table closes: definitions keep their field names,
// unless none of the named ones is a stored one (all were bound by set-up);
// then the grid falls back to two columns, definitions 0 and 1 unnamed.
void SetUpColumnsOnClose(TDBGridColumnCollection& columns, std::vector<int>& widths, int defaultColWidth = 64);
