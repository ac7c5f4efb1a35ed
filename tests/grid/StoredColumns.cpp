/*
 * Sets a grid up with the window's stored design: its size, its row and column counts, its fonts
 * and options, and four column definitions. ApplyStoredDesign sets the geometry and options first
 * and ends by calling AddStoredColumns, which clears the grid's columns and adds the four
 * definitions in order, so indices 0 to 3 line up with the grid columns.
 */
#include "StoredColumns.h"

#include "DBDataGrid.h"

namespace gridtest {

namespace {

// Every stored font is Tahoma at height -11; only the colour differs.
TFont Tahoma(TColor color)
{
    TFont font;
    font.name = QStringLiteral("Tahoma");
    font.height = -11;
    font.color = color;
    return font;
}

} // namespace

void AddStoredColumns(TDBGridColumnCollection& columns)
{
    columns.Clear();
    const struct {
        const char* field;
        int width;
        TColor color;
    } stored[] = {{"", 64, clWindowText}, {"Country", 150, clWindowText}, {"Price", 64, clBlack}, {"Type", 64, clBlack}};
    for (const auto& s : stored) {
        TDBGridColumnItem* item = columns.Add();
        item->SetFieldName(QString::fromLatin1(s.field));
        item->SetWidth(s.width);
        item->Font = item->HeaderFont = Tahoma(s.color);
        item->Color = clWindow;
    }
    // These indices count on Clear plus four Adds: 1 is Country (read-only), 2 is Price (positive
    // float editor) and 3 is Type (check box).
    columns[1]->ReadOnly = true;
    columns[2]->Editor = edPositiveFloat;
    columns[3]->CheckBoxField = true;
    columns[3]->Editor = edCheckBox;
}

void ApplyStoredDesign(TDBDataGrid& grid)
{
    grid.SetBounds(8, 39, 737, 309);
    grid.SetColCount(4);
    grid.SetRowCount(3);
    grid.SetFixedRows(2);
    grid.SetFixedCols(1);
    const int widths[] = {64, 150, 64, 64};
    for (int c = 0; c < 4; ++c)
        grid.SetColWidths(c, widths[c]);
    for (int r = 0; r < 3; ++r)
        grid.SetRowHeights(r, 22);
    grid.SetFixedRowHeight(22);
    grid.SetDefaultRowHeight(22);
    // These nine options make up the bit set 0x0E3F that GridTypes.OptionBitsAndOrdinals pins.
    grid.SetOptions({goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
                     goDrawFocusSelected, goColMoving, goEditing, goTabs});
    grid.SetFont(Tahoma(clBlack));
    TFont fixed = Tahoma(clWindowText);
    fixed.bold = true;
    grid.SetFixedFont(fixed);
    grid.SetSelectionTextColor(clWindowText);
    grid.SetAutoCreateColumns(true);
    grid.SetAutoRemoveColumns(true);
    grid.SetDataSetType(dtNonSequenced);
    grid.SetShowBooleanFields(true);
    AddStoredColumns(grid.Columns());
}

} // namespace gridtest
