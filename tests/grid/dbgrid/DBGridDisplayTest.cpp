// The data-bound grid over SQLite tables: column set-up at open and close,
// headers, display rules, the record indicator, rows and records both ways,
// scrolling, range selection, column moves and the failed open.

#include "GridFixture.h"

#include "CellTextPaint.h"
#include "Exception.h"
#include "Field.h"
#include "SqliteFixture.h"
#include "Unit1Design.h"

#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <set>

using gridtest::CarsTable;
using gridtest::TableWith;
using gridtest::TGridFixture;

namespace {

// Each row i has ID i, Brand "B" followed by i, Country 'C', Price i times 10 and Type 'N'. For
// example, ManyCars(200) puts 2000 in the Price of its last record.
std::vector<std::string> ManyCars(int count)
{
    std::vector<std::string> rows;
    for (int i = 1; i <= count; ++i)
        rows.push_back(std::to_string(i) + ", 'B" + std::to_string(i) + "', 'C', " + std::to_string(i * 10) + ", 'N', 1, ''");
    return CarsTable(rows);
}

// The field name of every definition, column 0 first, used to compare a whole column layout in one
// check.
QStringList ColumnFields(TDBDataGrid& grid)
{
    QStringList names;
    for (int c = 0; c < grid.Columns().Count(); ++c)
        names << grid.Columns()[c]->FieldName();
    return names;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies named rows for the
// slot of the same name, which reads them with QFETCH.
class DBGridDisplayTest : public QObject
{
    Q_OBJECT

private slots:
    void columnSetUp_data();
    void columnSetUp();
    void closeAndReopen_data();
    void closeAndReopen();
    void headersWhileActiveAndInactive();
    void fieldOfColumnFollowsTheTableAndTheDefinitions();
    void displayRules_data();
    void displayRules();
    void largeObjectsAndBooleans();
    void indicatorShapes();
    void indicatorIsDrawnInItsShape();
    void rowCounts();
    void navigatorMovesTheGrid();
    void clickMovesTheTable();
    void scrollingKeepsTheCurrentRowVisible();
    void rangeSelectionByDragging();
    void movingAColumn();
    void focusedCellIsPaintedSelected();
    void bindingBeforeTheDesignKeepsTheColumns();
    void failedOpen_data();
    void failedOpen();
    void textTooWideIsElidedOnTheSideItLeaves_data();
    void textTooWideIsElidedOnTheSideItLeaves();
    void longTextDrawsAsItsShownEnds_data();
    void longTextDrawsAsItsShownEnds();
    void longTextCellIsFetchedByItsEnds();
};

// ---------------------------------------------------------------- column set-up

void DBGridDisplayTest::columnSetUp_data()
{
    // The column list for the CREATE TABLE of Cars.
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("fields");   // per grid column, column 0 first
    QTest::addColumn<QString>("headers");      // row 0, columns 1 and up
    QTest::addColumn<QList<int>>("widths");

    // All three stored fields exist, so the four stored definitions stay as they are. The ten
    // other fields get no columns.
    QTest::newRow("three fields and ten others")
        << "ID INTEGER PRIMARY KEY, Brand TEXT, Model TEXT, Country TEXT, Price CURRENCY, Type TEXT, "
           "HP INTEGER, Cyl INTEGER, Year INTEGER, Notes MEMO, Color TEXT, Doors INTEGER, Weight REAL"
        << QStringList{"", "Country", "Price", "Type"} << "Country|Price|Type" << QList<int>{64, 150, 64, 64};
    // The definition keeps its stored name "Country", but the header shows the field's own
    // spelling, "COUNTRY".
    QTest::newRow("COUNTRY in capitals")
        << "COUNTRY TEXT, Price REAL, Type TEXT, Brand TEXT"
        << QStringList{"", "Country", "Price", "Type"} << "COUNTRY|Price|Type" << QList<int>{64, 150, 64, 64};
    // Type is missing, so set-up adds automatic definitions after Price. The widths list grows
    // with 64 for each added one.
    QTest::newRow("no Type")
        << "ID INTEGER PRIMARY KEY, Brand TEXT, Country TEXT, Price REAL, Year INTEGER"
        << QStringList{"", "Country", "Price", "Country", "Price", "Year"} << "Country|Price|Country|Price|Year"
        << QList<int>{64, 150, 64, 64, 64, 64};
    QTest::newRow("none of the three")
        << "ID INTEGER PRIMARY KEY, Brand TEXT, Model TEXT"
        << QStringList{"", "ID", "Brand", "Model"} << "ID|Brand|Model" << QList<int>{64, 150, 64, 64};
}

void DBGridDisplayTest::columnSetUp()
{
    QFETCH(QString, columns);
    QFETCH(QStringList, fields);
    QFETCH(QString, headers);
    QFETCH(QList<int>, widths);
    // The fixture opens the table by default.
    TGridFixture f(TableWith(columns.toStdString()));
    TDBDataGrid& grid = f.Grid();
    QCOMPARE(grid.ColCount(), int(fields.size()));
    QCOMPARE(ColumnFields(grid), fields);
    // Headers(r) joins the text of columns 1 and up in row r with '|'.
    QCOMPARE(f.Headers(0), headers);
    // Row 1 holds one empty cell per header. For example, "Country|Price|Type" has two bars, so
    // row 1 reads "||".
    QCOMPARE(f.Headers(1), QString(headers.count('|'), QLatin1Char('|')));  // row 1 empty
    for (int c = 0; c < grid.ColCount(); ++c)
        QCOMPARE(grid.ColWidths(c), widths[c]);
    // Rows 0 and 1 are fixed, so the first record, which is current after open, sits on row 2.
    QCOMPARE(grid.Row(), 2);
}

void DBGridDisplayTest::closeAndReopen_data()
{
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("colsAfterClose");
    QTest::addColumn<QString>("row1AfterClose");
    QTest::addColumn<int>("colsAfterReopen");

    // All three stored fields exist, so closing keeps four columns and moves their headers to row
    // 1.
    QTest::newRow("stored columns") << "Country TEXT, Price REAL, Type TEXT, ID INTEGER" << "'x', 1, 'y', 4" << 4
                                    << "Country|Price|Type" << 4;
    // With none of the stored fields, closing leaves two columns with an empty header row.
    // Reopening builds one column per field again, so four in all.
    QTest::newRow("none of the three") << "A TEXT, B TEXT, C TEXT" << "'x', 'b', 'c'" << 2 << "" << 4;
}

void DBGridDisplayTest::closeAndReopen()
{
    QFETCH(QString, columns);
    QFETCH(QString, row);
    QFETCH(int, colsAfterClose);
    QFETCH(QString, row1AfterClose);
    QFETCH(int, colsAfterReopen);
    TGridFixture f(TableWith(columns.toStdString(), {row.toStdString()}));
    // The focus starts on the last column so that the close can be seen moving it back to column
    // 1.
    f.Grid().FocusCell(f.Grid().ColCount() - 1, 2);
    f.Table().Close();
    QCOMPARE(f.Grid().ColCount(), colsAfterClose);
    // With the table closed, two fixed rows and one empty data row remain.
    QCOMPARE(f.Grid().RowCount(), 3);
    QCOMPARE(f.Grid().Col(), 1);
    QCOMPARE(f.Grid().Row(), 2);
    QCOMPARE(f.Headers(1), row1AfterClose);
    QCOMPARE(f.Shown(1, 2), QString());
    f.Table().Open();
    QCOMPARE(f.Grid().ColCount(), colsAfterReopen);
    QCOMPARE(f.Shown(1, 2), QStringLiteral("x"));
}

void DBGridDisplayTest::fieldOfColumnFollowsTheTableAndTheDefinitions()
{
    // The grid keeps each column's field index: it must describe the table
    // open now and the definition as it stands now.
    std::vector<std::string> statements = TableWith("Country TEXT, Price REAL, Type TEXT", {"'de', 1, 'Y'"});
    // Other has the same fields in another order, with Price spelled "PRICE". The definitions must
    // find them again when the grid is reopened on this table.
    statements.push_back("CREATE TABLE Other (Type TEXT, ID INTEGER, PRICE REAL, Country TEXT)");
    statements.push_back("INSERT INTO Other VALUES ('N', 7, 2.5, 'it')");
    TGridFixture f(statements);
    TDBDataGrid& grid = f.Grid();
    QCOMPARE(f.Shown(2, 2), QStringLiteral("1"));
    f.Table().Close();
    // Every definition resolves to no field while the table is closed.
    QCOMPARE(grid.FieldOfColumn(2), static_cast<TField*>(nullptr));
    f.Table().SetTableName(QStringLiteral("Other"));
    f.Table().Open();
    // "Price" finds "PRICE", so field names match without regard to case.
    QCOMPARE(grid.FieldOfColumn(2)->FieldName(), QStringLiteral("PRICE"));
    QCOMPARE(f.Shown(1, 2), QStringLiteral("it"));
    QCOMPARE(f.Shown(2, 2), QStringLiteral("2.5"));
    // Type 'N' shows as an unchecked box, as in displayRules.
    QCOMPARE(f.Shown(3, 2), QStringLiteral("[ ]"));
    // A definition renamed while the table is open shows its new field.
    grid.Columns()[1]->SetFieldName(QStringLiteral("id"));
    // "id" resolves to the field "ID", and row 2 shows its value, 7.
    QCOMPARE(grid.FieldOfColumn(1)->FieldName(), QStringLiteral("ID"));
    QCOMPARE(f.Shown(1, 2), QStringLiteral("7"));
    grid.Columns()[1]->SetFieldName(QStringLiteral("Missing"));
    // A definition whose name matches no field resolves to null rather than keeping its old field.
    QCOMPARE(grid.FieldOfColumn(1), static_cast<TField*>(nullptr));
    // Moved columns take their fields along.
    grid.MoveColumn(2, 3);
    // After the move, definition 3 is the one that was 2, and Type sits at 2.
    QCOMPARE(grid.FieldOfColumn(3)->FieldName(), QStringLiteral("PRICE"));
    QCOMPARE(grid.FieldOfColumn(2)->FieldName(), QStringLiteral("Type"));
}

void DBGridDisplayTest::headersWhileActiveAndInactive()
{
    // Passing false leaves the table closed. Row 0 is then empty and row 1 carries the stored
    // headers.
    TGridFixture f(CarsTable({"1, 'Audi', 'Germany', 30000, 'Y', 150, 'fast'"}), false);
    QCOMPARE(f.Headers(0), QStringLiteral("||"));
    QCOMPARE(f.Headers(1), QStringLiteral("Country|Price|Type"));
    // A Header set on a definition replaces its field's name on the header row, so Price is headed
    // "Cost" once the table opens.
    f.Grid().Columns()[2]->Header = QStringLiteral("Cost");
    f.Table().Open();
    QCOMPARE(f.Headers(0), QStringLiteral("Country|Cost|Type"));
    QCOMPARE(f.Headers(1), QStringLiteral("||"));
    QCOMPARE(f.Shown(0, 0), QString());
    // The indicator column shows no text in the header or data rows.
    QCOMPARE(f.Shown(0, 2), QString());  // no row numbers
}

// ---------------------------------------------------------------- display rules

void DBGridDisplayTest::displayRules_data()
{
    // type is the SQL literal stored in the Type field. Only the literals 'Y' and 'y' give a
    // checked box; 'Yes', 'N', '' and NULL all give "[ ]".
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Y") << "'Y'" << "[x]";
    QTest::newRow("lower-case y") << "'y'" << "[x]";
    QTest::newRow("Yes") << "'Yes'" << "[ ]";
    QTest::newRow("N") << "'N'" << "[ ]";
    QTest::newRow("empty") << "''" << "[ ]";
    QTest::newRow("null") << "NULL" << "[ ]";
}

void DBGridDisplayTest::displayRules()
{
    QFETCH(QString, type);
    QFETCH(QString, shown);
    TGridFixture f(CarsTable({"1, 'Audi', 'Germany', 30000, " + type.toStdString() + ", 150, 'fast'"}));
    QCOMPARE(f.Shown(3, 2), shown);
    QCOMPARE(f.Shown(1, 2), QStringLiteral("Germany"));
    // Price is CURRENCY in Cars, so 30000 shows with two decimals.
    QCOMPARE(f.Shown(2, 2), QStringLiteral("30000.00"));
}

void DBGridDisplayTest::largeObjectsAndBooleans()
{
    // Automatic columns (no "Type"): memo, picture, boolean and number fields.
    TGridFixture f(TableWith("Country TEXT, Price REAL, HP INTEGER, Notes MEMO, Photo IMAGE, Sold BOOLEAN, Empty TEXT",
                             {"'Italy', 1.5, 250, 'long text', x'89504e47', 1, NULL",
                              "'USA', NULL, NULL, NULL, NULL, 0, ''"}));
    TDBDataGrid& grid = f.Grid();
    // Type is missing, so every field gets an automatic column, Empty included.
    QCOMPARE(ColumnFields(grid), (QStringList{"", "Country", "Price", "HP", "Notes", "Photo", "Sold", "Empty"}));
    QCOMPARE(f.Shown(4, 2), QStringLiteral("(MEMO)"));
    QCOMPARE(f.Shown(4, 3), QStringLiteral("(MEMO)"));      // whatever the content
    QCOMPARE(f.Shown(5, 2), QStringLiteral("(GRAPHIC)"));
    QCOMPARE(f.Shown(6, 2), QStringLiteral("[x]"));
    QCOMPARE(f.Shown(6, 3), QStringLiteral("[ ]"));
    // A REAL value follows the current locale's format, so the expected text comes from QLocale
    // rather than a fixed string.
    QCOMPARE(f.Shown(2, 2), QLocale().toString(1.5));
    QCOMPARE(f.Shown(2, 3), QString());
    QCOMPARE(f.Shown(3, 2), QStringLiteral("250"));
    // Both NULL and an empty string show as an empty cell.
    QCOMPARE(f.Shown(7, 3), QString());
    // Automatic number columns take the field's alignment; stored ones stay left.
    QCOMPARE(grid.Columns()[3]->Alignment, taRightJustify);
    QCOMPARE(grid.Columns()[2]->Alignment, taLeftJustify);
    // Once memo fields are shown, the memo's own text replaces the placeholder. Once boolean boxes
    // are turned off, the value 1 shows as "True".
    grid.SetShowMemoFields(true);
    QCOMPARE(f.Shown(4, 2), QStringLiteral("long text"));
    grid.SetShowBooleanFields(false);
    QCOMPARE(f.Shown(6, 2), QStringLiteral("True"));
}

// ---------------------------------------------------------------- indicator

void DBGridDisplayTest::indicatorShapes()
{
    TGridFixture f(CarsTable({"1, 'Audi', 'Germany', 30000, 'Y', 150, ''", "2, 'Fiat', 'Italy', 12000, 'N', 70, ''"}));
    TDBDataGrid& grid = f.Grid();
    // Next moves the current record to the second one, which is row 3.
    f.Table().Next();
    QCOMPARE(grid.IndicatorAt(3), TIndicatorShape::Triangle);
    QCOMPARE(grid.IndicatorAt(2), TIndicatorShape::None);
    f.Table().Edit();
    QCOMPARE(grid.IndicatorAt(3), TIndicatorShape::IBeam);
    f.Table().Cancel();
    f.Table().Insert();
    // Insert puts the new record on row 3. Row 4, where the old second record now sits, shows no
    // indicator.
    QCOMPARE(grid.Row(), 3);  // inserted before the current record
    QCOMPARE(grid.IndicatorAt(3), TIndicatorShape::Asterisk);
    QCOMPARE(grid.IndicatorAt(4), TIndicatorShape::None);
    f.Table().Cancel();
    f.Table().Close();
    // With the table closed, no row has an indicator.
    QCOMPARE(grid.IndicatorAt(2), TIndicatorShape::None);
}

void DBGridDisplayTest::indicatorIsDrawnInItsShape()
{
    TGridFixture f(CarsTable({"1, 'Audi', 'Germany', 30000, 'Y', 150, ''"}));
    TDBDataGrid& grid = f.Grid();
    // Column 0, row 2 is the indicator cell of the first record. In the captures below, that
    // record is current in browse, edit and insert states.
    const QRect cell = grid.CellRect(0, 2);
    // The top-left 16 x 16 pixels of the current row's indicator cell.
    auto mark = [&] { return grid.viewport()->grab(cell).toImage().copy(0, 0, 16, 16); };
    // Counts only pixels that are exactly black, the colour the test expects each indicator shape
    // to use.
    auto blackPixels = [](const QImage& image) {
        int black = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                black += image.pixelColor(x, y) == QColor(Qt::black);
        return black;
    };
    std::vector<QImage> shapes;
    shapes.push_back(mark());
    f.Table().Edit();
    shapes.push_back(mark());
    f.Table().Cancel();
    f.Table().Insert();
    shapes.push_back(mark());
    for (const QImage& shape : shapes)
        QVERIFY(blackPixels(shape) > 0);
    // After Insert, row 3 holds the record that was current. Its indicator cell must have no black
    // pixel at all.
    QCOMPARE(blackPixels(grid.viewport()->grab(grid.CellRect(0, 3)).toImage()), 0);  // not current
    // The three shapes must differ pairwise, so no two states may share a mark.
    QVERIFY(shapes[0] != shapes[1]);
    QVERIFY(shapes[1] != shapes[2]);
    QVERIFY(shapes[0] != shapes[2]);
}

// ---------------------------------------------------------------- rows and records

void DBGridDisplayTest::rowCounts()
{
    TGridFixture empty(CarsTable({}));
    // An empty table still has two fixed rows and one data row. A visible footer adds one row.
    QCOMPARE(empty.Grid().RowCount(), 3);
    empty.Grid().FloatingFooter().SetVisible(true);
    QCOMPARE(empty.Grid().RowCount(), 4);

    TGridFixture f(ManyCars(3));
    // Three records take rows 2 to 4, for five rows. The footer makes six, and Append adds row 7
    // with the new record on row 5.
    QCOMPARE(f.Grid().RowCount(), 5);
    f.Grid().FloatingFooter().SetVisible(true);
    QCOMPARE(f.Grid().RowCount(), 6);
    f.Table().Append();
    QCOMPARE(f.Grid().RowCount(), 7);
    QCOMPARE(f.Grid().Row(), 5);
    f.Table().Cancel();
    QCOMPARE(f.Grid().RowCount(), 6);
    // The delete goes through the fixture's own connection, so the grid sees it only after
    // Refresh.
    fixture::Execute(f.Path(), "DELETE FROM Cars WHERE ID = 3");
    f.Table().Refresh();
    QCOMPARE(f.Grid().RowCount(), 5);
    // Delete removes the current record, and the grid drops one row.
    f.Table().Delete();
    QCOMPARE(f.Grid().RowCount(), 4);
}

void DBGridDisplayTest::navigatorMovesTheGrid()
{
    TGridFixture f(ManyCars(5));
    TDBDataGrid& grid = f.Grid();
    QCOMPARE(grid.Row(), 2);
    f.Table().Next();
    QCOMPARE(grid.Row(), 3);
    f.Table().Last();
    // Five records take rows 2 to 6, so Last lands on row 6. RecordOfRow(6) must then equal the
    // table's record index.
    QCOMPARE(grid.Row(), 6);
    QCOMPARE(f.Shown(1, grid.Row()), QStringLiteral("C"));
    QCOMPARE(grid.RecordOfRow(grid.Row()), f.Table().RecordIndex());
    f.Table().First();
    QCOMPARE(grid.Row(), 2);
}

void DBGridDisplayTest::clickMovesTheTable()
{
    TGridFixture f(ManyCars(5));
    f.Click(1, 4);  // the read-only Country column
    // Row 4 maps to record index 2, that is the row minus the two fixed rows.
    QCOMPARE(f.Table().RecordIndex(), 2);
    QCOMPARE(f.Grid().Row(), 4);
    QCOMPARE(f.Grid().Col(), 1);
    QVERIFY(!f.Grid().EditorMode());
    f.Click(2, 3);
    QCOMPARE(f.Table().RecordIndex(), 1);
    QCOMPARE(f.Table().FieldByName("Brand")->AsString(), QStringLiteral("B2"));
    f.Click(0, 6);  // the indicator column: the record moves, the column stays
    QCOMPARE(f.Table().RecordIndex(), 4);
    // A click in the indicator column moves the record to row 6 but leaves the column at 2, where
    // the previous click put it.
    QCOMPARE(f.Grid().Col(), 2);
    f.Click(2, 1);  // a header cell moves nothing
    QCOMPARE(f.Table().RecordIndex(), 4);
}

void DBGridDisplayTest::scrollingKeepsTheCurrentRowVisible()
{
    TGridFixture f(ManyCars(200));
    TDBDataGrid& grid = f.Grid();
    const TGridLayout before = grid.Layout();
    QVERIFY(before.FullyVisibleRows() < 200);
    f.Table().Last();
    // 200 records take rows 2 to 201. Last must scroll row 201 fully above the data area's bottom.
    QCOMPARE(grid.Row(), 201);
    const QRect rect = grid.CellRect(1, 201);
    QVERIFY(!rect.isEmpty());
    QVERIFY(rect.bottom() < grid.Layout().DataAreaBottom());
    // Record 200 has Price 2000, shown with two decimals.
    QCOMPARE(f.Shown(2, 201), QStringLiteral("2000.00"));
    // Moving back 100 records lands on record index 99, which is row 101. That row must have a
    // non-empty rectangle, that is, be in view.
    f.Table().MoveBy(-100);
    QVERIFY(!grid.CellRect(1, 101).isEmpty());
    // The footer never hides the current row.
    grid.FloatingFooter().SetVisible(true);
    f.Table().Last();
    QVERIFY(grid.CellRect(1, 201).bottom() < grid.Layout().DataAreaBottom());
    f.Table().First();
    // First scrolls back so the first data row, row 2, is the top row again.
    QCOMPARE(grid.TopRow(), 2);
}

void DBGridDisplayTest::rangeSelectionByDragging()
{
    TGridFixture f(ManyCars(5));
    TDBDataGrid& grid = f.Grid();
    QWidget* viewport = grid.viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, grid.CellRect(2, 4).center());
    QTest::mouseMove(viewport, grid.CellRect(2, 3).center());
    QTest::mouseMove(viewport, grid.CellRect(1, 2).center());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, grid.CellRect(1, 2).center());
    // A drag from (2, 4) up to (1, 2) gives the same block as a drag the other way: columns 1 to
    // 2, rows 2 to 4. The current row follows the release cell.
    QCOMPARE(grid.Selection(), (TGridRect{1, 2, 2, 4}));
    QCOMPARE(f.Table().RecordIndex(), 0);  // the current row is the current record's
    QCOMPARE(grid.Row(), 2);
    // Shift+click extends the block from the same anchor.
    f.Click(3, 5, Qt::ShiftModifier);
    // The anchor is the cell where the drag was pressed, (2, 4), so Shift+click on (3, 5) spans
    // columns 2 to 3 and rows 4 to 5.
    QCOMPARE(grid.Selection(), (TGridRect{2, 4, 3, 5}));
    QCOMPARE(f.Table().FieldByName("Type")->AsString(), QStringLiteral("N"));  // no toggle on Shift+click
}

void DBGridDisplayTest::movingAColumn()
{
    TGridFixture f(CarsTable({"1, 'Audi', 'Germany', 30000, 'Y', 150, ''"}));
    TDBDataGrid& grid = f.Grid();
    // Price gets a width of 80, unlike its neighbours, so the move can be seen carrying the width
    // along.
    grid.SetColWidths(2, 80);
    f.Click(2, 2);
    QCOMPARE(grid.Col(), 2);
    QWidget* viewport = grid.viewport();
    // Dragging the header of column 2 onto column 3 swaps Price and Type together with their
    // widths, editors and check-box setting.
    QTest::mousePress(viewport, Qt::LeftButton, {}, grid.CellRect(2, 0).center());
    QTest::mouseMove(viewport, grid.CellRect(3, 0).center());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, grid.CellRect(3, 0).center());
    QCOMPARE(ColumnFields(grid), (QStringList{"", "Country", "Type", "Price"}));
    QCOMPARE(f.Headers(0), QStringLiteral("Country|Type|Price"));
    QCOMPARE(grid.ColWidths(3), 80);
    QCOMPARE(grid.ColWidths(2), 64);
    QCOMPARE(grid.Columns()[3]->Editor, edPositiveFloat);
    QVERIFY(grid.Columns()[2]->CheckBoxField);
    QCOMPARE(f.Shown(2, 2), QStringLiteral("[x]"));          // the check boxes moved along
    QCOMPARE(f.Shown(3, 2), QStringLiteral("30000.00"));
    QCOMPARE(grid.Col(), 3);                                 // the current cell stays on "Price"
    // Column 0 stays in place; a drop on it is a drop on column 1.
    QTest::mousePress(viewport, Qt::LeftButton, {}, grid.CellRect(3, 0).center());
    QTest::mouseMove(viewport, grid.CellRect(0, 0).center());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, grid.CellRect(0, 0).center());
    QCOMPARE(ColumnFields(grid), (QStringList{"", "Price", "Country", "Type"}));
}

// The pixel is sampled 3 pixels inside each cell's bottom-right corner. The focused cell must be
// in the selection colour and a cell of another row in white.
void DBGridDisplayTest::focusedCellIsPaintedSelected()
{
    TGridFixture f(CarsTable({"1, 'Audi', 'Germany', 30000, 'Y', 150, ''", "2, 'Fiat', 'Italy', 1, 'N', 70, ''"}));
    TDBDataGrid& grid = f.Grid();
    grid.SetSelectionColor(clRed);
    f.Click(1, 3);
    const QImage image = grid.viewport()->grab().toImage();
    const QRect focused = grid.CellRect(1, 3);
    const QRect other = grid.CellRect(1, 2);
    QCOMPARE(image.pixelColor(focused.right() - 3, focused.bottom() - 3), QColor(Qt::red));
    QCOMPARE(image.pixelColor(other.right() - 3, other.bottom() - 3), QColor(Qt::white));
    // With goDrawFocusSelected removed, the focused cell is no longer painted in the selection
    // colour.
    grid.SetOptions(grid.Options() - goDrawFocusSelected);
    const QImage plain = grid.viewport()->grab().toImage();
    QVERIFY(plain.pixelColor(focused.right() - 3, focused.bottom() - 3) != QColor(Qt::red));
}

// ---------------------------------------------------------------- failed open

void DBGridDisplayTest::bindingBeforeTheDesignKeepsTheColumns()
{
    TADOTable table;
    TDataSource source;
    source.SetDataSet(&table);
    TDBDataGrid grid;
    // The grid gets four columns and two fixed rows before any data source is attached.
    grid.SetColCount(4);
    grid.SetFixedRows(2);
    grid.SetDataSource(&source);  // a closed table: no column set-up
    // The design is applied after binding to the closed table. Its four definitions take the four
    // columns, and Price's header shows on row 1, where closed tables keep their headers.
    ApplyColumnDesigns(grid.Columns(), Form1Design().grid.columns);
    QCOMPARE(grid.ColCount(), 4);
    QCOMPARE(grid.Columns().Count(), 4);
    QCOMPARE(grid.CellContent(2, 1).text, QStringLiteral("Price"));
}

void DBGridDisplayTest::failedOpen_data()
{
    QTest::addColumn<QString>("how");
    // "missing" deletes the database file after the fixture has made it, "garbage" overwrites it
    // with plain text, and "notable" creates no Cars table.
    QTest::newRow("missing file") << "missing";
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("no Cars table") << "notable";
}

void DBGridDisplayTest::failedOpen()
{
    QFETCH(QString, how);
    TGridFixture f(how == "notable" ? std::vector<std::string>{"CREATE TABLE Other (A TEXT)"} : CarsTable({}), false);
    if (how == "missing") {
        QFile::remove(QString::fromStdString(f.Path()));
    } else if (how == "garbage") {
        QFile file(QString::fromStdString(f.Path()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("this is not a database file at all, just text");
    }
    bool failed = false;
    try {
        // Open must throw an Exception with a non-empty message. The grid must then look as it
        // does with a closed table: four columns, three rows, headers on row 1, no values, no
        // indicator and no editor.
        f.Table().Open();
    } catch (const Exception& error) {
        failed = true;
        QVERIFY(!QString::fromStdString(error.Message()).isEmpty());
    }
    QVERIFY(failed);
    TDBDataGrid& grid = f.Grid();
    QCOMPARE(grid.ColCount(), 4);
    QCOMPARE(grid.RowCount(), 3);
    QCOMPARE(f.Headers(0), QStringLiteral("||"));
    QCOMPARE(f.Headers(1), QStringLiteral("Country|Price|Type"));
    QCOMPARE(f.Shown(1, 2), QString());
    QCOMPARE(f.Shown(3, 2), QString());
    QCOMPARE(grid.IndicatorAt(2), TIndicatorShape::None);
    QVERIFY(!grid.ShowEditor());
}

// A clipped right-aligned number would show only its last digits, a
// plausible but wrong value: too-wide text is elided with a visible ellipsis.
void DBGridDisplayTest::textTooWideIsElidedOnTheSideItLeaves_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("narrow");
    QTest::addColumn<QString>("keeps");  // "all", "right end", "left end", "both ends"

    const QString sum = QStringLiteral("4501500.00");
    QTest::newRow("fits, right") << sum << int(Qt::AlignRight) << false << "all";
    QTest::newRow("too wide, right") << sum << int(Qt::AlignRight) << true << "right end";
    QTest::newRow("too wide, left") << sum << int(Qt::AlignLeft) << true << "left end";
    QTest::newRow("too wide, centred") << sum << int(Qt::AlignHCenter) << true << "both ends";
    QTest::newRow("fits, left") << QStringLiteral("Germany") << int(Qt::AlignLeft) << false << "all";
}

void DBGridDisplayTest::textTooWideIsElidedOnTheSideItLeaves()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(bool, narrow);
    QFETCH(QString, keeps);

    const QFontMetrics metrics(QApplication::font());
    const int full = metrics.horizontalAdvance(text);
    // A narrow cell gets two thirds of the text's advance, and a wide one gets one pixel more than
    // the advance. For example, with an advance of 90 pixels, the narrow width is 60 and the wide
    // one 91.
    const int width = narrow ? full * 2 / 3 : full + 1;
    const QString shown = FittedCellText(metrics, width, Qt::Alignment(alignment), text);
    const QChar ellipsis(0x2026);
    if (keeps == QLatin1String("all")) {
        QCOMPARE(shown, text);
        return;
    }
    QVERIFY2(shown.contains(ellipsis), qPrintable(shown));
    QVERIFY(metrics.horizontalAdvance(shown) <= width);
    // Removing the ellipsis leaves the characters actually kept, which must be a real end of the
    // text.
    const QString rest = QString(shown).remove(ellipsis);
    QVERIFY(!rest.isEmpty());
    if (keeps == QLatin1String("right end")) {
        QVERIFY(shown.startsWith(ellipsis));
        QVERIFY(text.endsWith(rest));
    } else if (keeps == QLatin1String("left end")) {
        QVERIFY(shown.endsWith(ellipsis));
        QVERIFY(text.startsWith(rest));
    } else {
        // A centred text is elided in the middle: its first and last characters remain, with no
        // ellipsis at either end.
        QVERIFY(!shown.startsWith(ellipsis) && !shown.endsWith(ellipsis));
        QVERIFY(text.startsWith(shown.left(1)) && text.endsWith(shown.right(1)));
    }
}

// A cell shows one line: a text shortened to the characters a cell can
// show at each end (ShownChars) draws pixel for pixel as the whole text.
void DBGridDisplayTest::longTextDrawsAsItsShownEnds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<int>("width");
    // Each text is far longer than any cell can show. One mixes wide and narrow letters, one is
    // made of CRLF and LF line breaks, and one repeats a character outside the Basic Multilingual
    // Plane next to an accented letter.
    const QString letters = QString(3000, QLatin1Char('W')) + QStringLiteral("mid") + QString(3000, QLatin1Char('i'));
    const QString lines = QStringLiteral("first line\r\nsecond\n").repeated(400);
    const QString emoji = QStringLiteral("a\U0001F600b\u00e9").repeated(1000);
    for (int alignment : {int(Qt::AlignLeft), int(Qt::AlignRight), int(Qt::AlignHCenter)}) {
        for (int width : {20, 64, 300}) {
            // The row tag joins the alignment's numeric value and the width, so every combination
            // gets its own name.
            const QByteArray tag = QByteArray::number(alignment) + "/" + QByteArray::number(width);
            QTest::newRow("letters " + tag) << letters << alignment << width;
            QTest::newRow("lines " + tag) << lines << alignment << width;
            QTest::newRow("emoji " + tag) << emoji << alignment << width;
        }
    }
}

void DBGridDisplayTest::longTextDrawsAsItsShownEnds()
{
    QFETCH(QString, text);
    QFETCH(int, alignment);
    QFETCH(int, width);
    const QString shown = ShortenedText(text, ShownChars(width));
    // Each row must actually shorten the text; otherwise comparing the two drawings would prove
    // nothing.
    QVERIFY(shown.size() < text.size());
    auto draw = [&](const QString& t) {
        // The image is 8 pixels wider and 4 taller than the text rectangle, so the comparison also
        // covers pixels just outside it.
        QImage image(width + 8, 22, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        DrawCellText(painter, QRect(4, 2, width, 18), Qt::Alignment(alignment) | Qt::AlignTop, t);
        return image;
    };
    QCOMPARE(draw(shown), draw(text));
}

// A record holding a text of a million characters: the grid fetches, for
// painting, only what its cell can show of it, from both ends.
void DBGridDisplayTest::longTextCellIsFetchedByItsEnds()
{
    TGridFixture f(TableWith("ID INTEGER PRIMARY KEY, Name TEXT",
                             {"1, 'start' || printf('%.1000000c', 'x') || 'end'", "2, 'short'"}));
    f.Window().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.Window()));
    const int width = f.Grid().ColWidths(2);
    const TCellContent shown = f.Grid().ShownCellContent(2, 2, ShownChars(width));
    // The fetched text holds at most ShownChars(width) characters from each end, plus one
    // character between them.
    QVERIFY(shown.text.size() <= 2 * ShownChars(width) + 1);
    QVERIFY(shown.text.startsWith(QStringLiteral("startxxx")));
    QVERIFY(shown.text.endsWith(QStringLiteral("xxxend")));
    // A text shorter than both ends together comes back whole.
    QCOMPARE(f.Grid().ShownCellContent(2, 3, ShownChars(width)).text, QStringLiteral("short"));
    // Copy and the rest still read the whole text.
    QCOMPARE(f.Grid().CellContent(2, 2).text.size(), 1000008);
    // Shown, like CellContent, returns all 1000008 characters, not only the ends.
    QCOMPARE(f.Shown(2, 2).size(), 1000008);
}

QTEST_MAIN(DBGridDisplayTest)
#include "DBGridDisplayTest.moc"
