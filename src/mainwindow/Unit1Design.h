#pragma once
// The stored design of the window TForm1, held as data: every component with
// its class, place, size, caption, tab order, settings, references and event
// bindings. TForm1 builds its components from it. References and handlers
// are named, and resolved by name when the design is applied.
//
// The grid's part is applied by ApplyGridDesign, which the window and the
// grid's tests share, so both build the same grid.

#include "ADOTable.h"
#include "Colors.h"
#include "Fonts.h"
#include "GridTypes.h"

#include <QString>

#include <vector>

class TDBDataGrid;
class TDBGridColumnCollection;

struct TBoundsDesign {
    int left = 0, top = 0, width = 0, height = 0;
};

struct TColumnDesign {
    QString fieldName;
    int width = 64;
    bool readOnly = false;
    TEditorType editor = edNormal;
    bool checkBoxField = false;
    TFont font;
    TFont headerFont;
    TColor color = clWindow;
};

struct TGridDesign {
    QString name;
    TBoundsDesign bounds;
    int tabOrder = 0;
    int colCount = 4;
    int rowCount = 3;
    int fixedRows = 2;
    int fixedCols = 1;
    std::vector<int> colWidths;
    std::vector<int> rowHeights;
    int fixedRowHeight = 22;
    int defaultRowHeight = 22;
    int defaultColWidth = 64;
    TGridOptions options;
    TFont font;
    TFont fixedFont;
    TFont activeCellFont;
    TGridDrawingStyle drawingStyle = gdsClassic;
    TColor selectionTextColor = clWindowText;
    QString floatFormat;
    bool autoCreateColumns = true;
    bool autoRemoveColumns = true;
    TDataSetType dataSetType = dtNonSequenced;
    TEditPostMode editPostMode = epCell;
    bool showBooleanFields = true;
    bool showUnicode = false;
    std::vector<TColumnDesign> columns;
    QString dataSource;       // component name
    QString onGetEditorType;  // handler name
    QString onGetEditorProp;  // handler name
};

struct TNavigatorDesign {
    QString name;
    TBoundsDesign bounds;
    int tabOrder = 0;
    QString dataSource;
};

struct TCheckBoxDesign {
    QString name;
    TBoundsDesign bounds;
    QString caption;
    bool checked = false;
    int tabOrder = 0;
    QString onClick;
};

struct TButtonDesign {
    QString name;
    TBoundsDesign bounds;
    QString caption;
    int tabOrder = 0;
    QString onClick;
};

struct TTableDesign {
    QString name;
    QString connectionString;
    QString tableName;
    TCursorType cursorType = ctStatic;
};

struct TDataSourceDesign {
    QString name;
    QString dataSet;  // component name
};

struct TFormDesign {
    QString name;
    QString caption;
    int left = 0, top = 0;
    int clientWidth = 0, clientHeight = 0;
    TColor color = clBtnFace;
    TFont font;
    QString onCreate;
    // In creation order: the grid, the navigator, the check boxes, the
    // buttons, the table, the data source.
    TGridDesign grid;
    TNavigatorDesign navigator;
    std::vector<TCheckBoxDesign> checkBoxes;
    std::vector<TButtonDesign> buttons;
    TTableDesign table;
    TDataSourceDesign dataSource;
};

// The design of Form1.
const TFormDesign& Form1Design();

// Replaces the definitions in `columns` by one per entry of `designs`, in
// order: field name, width, read-only flag, editor kind, check-box flag,
// fonts and colour.
void ApplyColumnDesigns(TDBGridColumnCollection& columns, const std::vector<TColumnDesign>& designs);

// Applies `design` to `grid`: name, bounds, tab order, dimensions, widths,
// heights, options, fonts, colours, settings and the column definitions.
// Not the data source and not the event bindings: those name other
// components and handlers of the window, which binds them itself.
void ApplyGridDesign(TDBDataGrid& grid, const TGridDesign& design);
