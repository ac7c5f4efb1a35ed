#pragma once
// The window's four stored column definitions and the grid settings of its
// stored design, for tests that need a grid set up as the program has it.

#include "ColumnItem.h"

class TDBDataGrid;

namespace gridtest {

// Fills `columns` with the four stored definitions: (none, 64),
// ("Country", 150, ReadOnly), ("Price", 64, edPositiveFloat),
// ("Type", 64, CheckBoxField, edCheckBox).
void AddStoredColumns(TDBGridColumnCollection& columns);

// Applies the stored design of the window's grid: 4 columns, 3 rows, two
// fixed rows, widths 64,150,64,64, row heights 22, the stored options,
// fonts and settings, and the four definitions.
void ApplyStoredDesign(TDBDataGrid& grid);

} // namespace gridtest
