/*
 * Holds the main window's single stored design as a value built in code, together with the
 * routines that apply a grid design to a grid. MakeForm1Design fills a TFormDesign field by field
 * and names data sources and handlers as strings for the window to resolve. Form1Design builds
 * that value once and always returns the same const object. ApplyGridDesign sets the grid's look
 * and dimensions, then its per-column widths and per-row heights, then its options and data
 * settings. Last, it replaces the grid's column definitions through ApplyColumnDesigns.
 */
#include "Unit1Design.h"

#include "DBDataGrid.h"

namespace {

// All grid fonts share the face and the height and differ only in colour and weight.
TFont Tahoma(TColor color, bool bold = false)
{
    TFont font;
    font.name = QStringLiteral("Tahoma");
    font.height = -11;
    font.bold = bold;
    font.color = color;
    return font;
}

// A column's cell font and header font come from one colour, so the header always matches the
// cells.
TColumnDesign Column(const QString& fieldName, int width, TColor fontColor)
{
    TColumnDesign column;
    column.fieldName = fieldName;
    column.width = width;
    column.font = Tahoma(fontColor);
    column.headerFont = Tahoma(fontColor);
    return column;
}

TFormDesign MakeForm1Design()
{
    TFormDesign d;
    d.name = QStringLiteral("Form1");
    d.caption = QStringLiteral("ADO Editing demo");
    d.left = 540;
    d.top = 211;
    d.clientWidth = 921;
    d.clientHeight = 356;
    d.color = clBtnFace;
    d.font.name = QStringLiteral("MS Sans Serif");
    d.font.height = -11;
    d.font.color = clWindowText;
    d.onCreate = QStringLiteral("FormCreate");

    TGridDesign& g = d.grid;
    g.name = QStringLiteral("DBDataGrid1");
    g.bounds = {8, 39, 737, 309};
    g.tabOrder = 0;
    // Four columns and three rows, two of them fixed rows and one a fixed column. colWidths and
    // rowHeights below give one entry per column and per row, matching these counts.
    g.colCount = 4;
    g.rowCount = 3;
    g.fixedRows = 2;
    g.fixedCols = 1;
    // The 150 matches the Country column's design width.
    g.colWidths = {64, 150, 64, 64};
    g.rowHeights = {22, 22, 22};
    g.fixedRowHeight = 22;
    g.defaultRowHeight = 22;
    g.defaultColWidth = 64;
    // goEditing is on here, in agreement with CheckBox3 starting checked; CheckBox3Click toggles
    // only this option.
    g.options = {goFixedVertLine, goFixedHorzLine, goVertLine, goHorzLine, goRangeSelect,
                 goDrawFocusSelected, goColMoving, goEditing, goTabs};
    g.font = Tahoma(clBlack);
    g.fixedFont = Tahoma(clWindowText, true);
    g.activeCellFont = Tahoma(clWindowText, true);
    g.drawingStyle = gdsClassic;
    g.selectionTextColor = clWindowText;
    // A printf-style format with two decimals.
    g.floatFormat = QStringLiteral("%.2f");
    g.autoCreateColumns = true;
    g.autoRemoveColumns = true;
    g.dataSetType = dtNonSequenced;
    g.editPostMode = epCell;
    g.showBooleanFields = true;
    g.showUnicode = false;

    // The first column has no field name and stands at the position of the one fixed column.
    TColumnDesign indicator = Column(QString(), 64, clWindowText);
    TColumnDesign country = Column(QStringLiteral("Country"), 150, clWindowText);
    // Country is shown in the grid but cannot be edited there.
    country.readOnly = true;
    TColumnDesign price = Column(QStringLiteral("Price"), 64, clBlack);
    price.editor = edPositiveFloat;
    TColumnDesign type = Column(QStringLiteral("Type"), 64, clBlack);
    // Type is shown and edited as a check box.
    type.checkBoxField = true;
    type.editor = edCheckBox;
    g.columns = {indicator, country, price, type};

    g.dataSource = QStringLiteral("DataSource1");
    g.onGetEditorType = QStringLiteral("DBDataGrid1GetEditorType");
    g.onGetEditorProp = QStringLiteral("DBDataGrid1GetEditorProp");

    // The values are, in order: name, bounds as left, top, width and height, tab order, and the
    // name of the data source.
    d.navigator = {QStringLiteral("DBNavigator1"), {8, 8, 240, 25}, 1, QStringLiteral("DataSource1")};

    // Each entry gives the name, bounds, caption, initial checked state, tab order and handler
    // name. Only CheckBox3 starts checked. Tab orders run from 2 to 6, after the grid's 0 and the
    // navigator's 1, and the buttons take 7 and 8.
    d.checkBoxes = {
        {QStringLiteral("CheckBox1"), {777, 80, 105, 17}, QStringLiteral("AdvanceOnEnter"), false, 2, QStringLiteral("CheckBox1Click")},
        {QStringLiteral("CheckBox2"), {777, 112, 92, 17}, QStringLiteral("AdvanceInsert"), false, 3, QStringLiteral("CheckBox2Click")},
        {QStringLiteral("CheckBox3"), {777, 48, 99, 17}, QStringLiteral("Allow Editing"), true, 4, QStringLiteral("CheckBox3Click")},
        {QStringLiteral("CheckBox4"), {777, 144, 95, 17}, QStringLiteral("AllowInsertRow"), false, 5, QStringLiteral("CheckBox4Click")},
        {QStringLiteral("CheckBox5"), {777, 176, 97, 17}, QStringLiteral("AllowDeleteRow"), false, 6, QStringLiteral("CheckBox5Click")},
    };
    d.buttons = {
        {QStringLiteral("Button1"), {272, 8, 49, 25}, QStringLiteral("Copy"), 7, QStringLiteral("Button1Click")},
        {QStringLiteral("Button2"), {320, 8, 49, 25}, QStringLiteral("Paste"), 8, QStringLiteral("Button2Click")},
    };

    // The developer's own path and the table name in capitals: FormCreate
    // replaces both before the table is opened.
    d.table = {QStringLiteral("ADOTable1"),
               QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=C:\\Projects\\ADOEditing\\cars.mdb;"
                              "Persist Security Info=False"),
               QStringLiteral("CARS"), ctStatic};
    // The data source names the table by its design name, which ApplyDesign compares with the
    // table's name to make the link.
    d.dataSource = {QStringLiteral("DataSource1"), QStringLiteral("ADOTable1")};
    return d;
}

} // namespace

const TFormDesign& Form1Design()
{
    // Built on the first call with C++'s thread-safe static initialization. Every caller,
    // FindDataSource among them, gets the same object.
    static const TFormDesign design = MakeForm1Design();
    return design;
}

void ApplyColumnDesigns(TDBGridColumnCollection& columns, const std::vector<TColumnDesign>& designs)
{
    // Existing columns are cleared first, so applying a design twice gives each column once rather
    // than twice.
    columns.Clear();
    for (const TColumnDesign& c : designs) {
        // Columns are added in design order, so the index of a design entry is also its column
        // index.
        TDBGridColumnItem* item = columns.Add();
        item->SetFieldName(c.fieldName);
        item->SetWidth(c.width);
        item->ReadOnly = c.readOnly;
        item->Editor = c.editor;
        item->CheckBoxField = c.checkBoxField;
        item->Font = c.font;
        item->HeaderFont = c.headerFont;
        item->Color = c.color;
    }
}

void ApplyGridDesign(TDBDataGrid& grid, const TGridDesign& design)
{
    grid.SetName(design.name);
    grid.SetBounds(design.bounds.left, design.bounds.top, design.bounds.width, design.bounds.height);
    grid.SetTabOrder(design.tabOrder);
    grid.SetFont(design.font);
    grid.SetFixedFont(design.fixedFont);
    grid.SetActiveCellFont(design.activeCellFont);
    grid.SetDrawingStyle(design.drawingStyle);
    grid.SetSelectionTextColor(design.selectionTextColor);
    grid.SetFloatFormat(design.floatFormat);
    grid.SetDefaultColWidth(design.defaultColWidth);
    grid.SetDefaultRowHeight(design.defaultRowHeight);
    // The counts are set before the width and height loops below, which index columns and rows
    // from 0.
    grid.SetColCount(design.colCount);
    grid.SetRowCount(design.rowCount);
    grid.SetFixedCols(design.fixedCols);
    grid.SetFixedRows(design.fixedRows);
    grid.SetFixedRowHeight(design.fixedRowHeight);
    for (int col = 0; col < int(design.colWidths.size()); ++col)
        grid.SetColWidths(col, design.colWidths[col]);
    for (int row = 0; row < int(design.rowHeights.size()); ++row)
        grid.SetRowHeights(row, design.rowHeights[row]);
    // The whole option set is replaced, not merged with the grid's current options.
    grid.SetOptions(design.options);
    grid.SetAutoCreateColumns(design.autoCreateColumns);
    grid.SetAutoRemoveColumns(design.autoRemoveColumns);
    grid.SetDataSetType(design.dataSetType);
    grid.SetEditPostMode(design.editPostMode);
    grid.SetShowBooleanFields(design.showBooleanFields);
    grid.SetShowUnicode(design.showUnicode);
    // The column definitions come last, after autoCreateColumns and autoRemoveColumns are set.
    ApplyColumnDesigns(grid.Columns(), design.columns);
}
