// Copy and Paste of cell blocks on the data-bound grid: the copied text of
// blocks and special cells, the grid and table left as they were by Copy,
// pastes into the table with their records, skips, growth and errors, text
// of other programs, and the round trip. Every value said to reach the file
// is read back through a connection of its own.

#include "GridFixture.h"

#include "Application.h"
#include "Clipboard.h"
#include "MessageBox.h"
#include "SqliteFixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>

using gridtest::CarsTable;
using gridtest::TableWith;
using gridtest::TGridFixture;
using gridtest::ThreeCars;

namespace {

// Four cars: rows 2 to 5; Country column 1, Price 2, Type 3.
std::vector<std::string> FourCars()
{
    // Car 2's Price 12000.5 copies as "12000.50", car 3 has a NULL Price and a lower-case 'y'
    // Type, and car 4 is the last record; the copy and paste cases below rely on these values.
    return CarsTable({"1, 'Audi', 'Germany', 30000, 'Y', 150, 'fast'", "2, 'Fiat', 'Italy', 12000.5, 'N', 70, NULL",
                      "3, 'Ford', 'USA', NULL, 'y', NULL, ''", "4, 'Kia', 'Korea', 9000, 'N', 80, NULL"});
}

// No "Type" field: automatic columns 1 ID, 2 Name, 3 Notes, 4 Sold.
std::vector<std::string> TextTable()
{
    // Car 1's Name holds a CR LF and car 2's Name ends with a LF, which drive the quoting cases.
    // Notes copies as "(MEMO)", Sold as Y or N, and car 3's Name "Yes" is plain text here.
    return TableWith("ID INTEGER PRIMARY KEY, Name VARCHAR(30), Notes MEMO, Sold BOOLEAN",
                     {"1, 'a' || char(13, 10) || 'b', 'long text', 1", "2, 'abc' || char(10), 'x', 0",
                      "3, 'Yes', NULL, 0", "4, 'four', NULL, 1"});
}

// One column of the file's Cars, in ID order, values joined by '|'.
std::string FileColumn(const TGridFixture& f, const std::string& column)
{
    // A NULL comes back as "<null>", as the expected columns below show, so an empty cell written
    // as NULL can be told apart from an empty string.
    std::string joined;
    // The column argument is spliced into the SQL, so callers may pass any expression, such as the
    // concatenations in the round-trip tests.
    for (const std::string& value : fixture::Query(f.Path(), "SELECT " + column + " FROM Cars ORDER BY ID"))
        joined += (joined.empty() ? "" : "|") + value;
    return joined;
}

// Reads the system clipboard directly rather than through the grid, so each check sees what any
// other program would see.
QString ClipboardText() { return QGuiApplication::clipboard()->text(); }

// Text put on the clipboard by another program.
void FromOtherProgram(const QString& text) { QGuiApplication::clipboard()->setText(text); }

// Selects from `anchor` to `current` as a click and a Shift+click do (a
// real click would toggle a check box).
void Select(TGridFixture& f, QPoint anchor, QPoint current)
{
    // Focusing the anchor alone makes a one-cell selection; the second call, with its third
    // argument true, extends the block from the anchor to `current` and leaves `current` as the
    // focused cell.
    f.Grid().FocusCell(anchor.x(), anchor.y());
    // When both points are equal the second call is skipped, so the block stays one cell.
    if (current != anchor)
        f.Grid().FocusCell(current.x(), current.y(), true);
}

// Pastes as the Paste button does: an error reaches the default handler.
void PasteAsTheButton(TGridFixture& f)
{
    // Errors raised by the paste end up as message texts, which the tests read through a
    // TMessageCapture created before this call.
    Guarded([&] { f.Grid().PasteSelectionFromClipboard(); });
}

// Counts the table's notifications to a data link.
class TCountingLink : public TDataLink
{
public:
    // Public so the test can reset it after linking and read it after the Copy; every override
    // below adds one.
    int count = 0;

protected:
    // Each notification the link can receive is counted the same way, so any scroll, record change
    // or state change during a Copy shows up as a nonzero count.
    void ActiveChanged() override { ++count; }
    void CheckBrowseMode() override { ++count; }
    void DataSetScrolled(int) override { ++count; }
    void RecordChanged(TField*) override { ++count; }
    void EditingChanged() override { ++count; }
    void DataSetChanged() override { ++count; }
    void UpdateData() override { ++count; }
};

} // namespace

using Statements = std::vector<std::string>;
// Lets QTest::addColumn<Statements> and QFETCH carry the table's SQL rows in the data-driven
// tests.
Q_DECLARE_METATYPE(Statements)

class DBGridClipboardTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before every test function and every data row, so text left by one case
    // can never be pasted by the next.
    void init() { QGuiApplication::clipboard()->clear(); }

    void copiedText_data();
    void copiedText();
    void copyLeavesGridAndTableAsTheyWere();
    void paste_data();
    void paste();
    void refusedTextStopsThePaste();
    void refusedPostStopsThePaste();
    void pasteIntoAnEmptyTable();
    void aFieldThatTakesNoValueSaysWhyOnce();
    void pictureOnlyClipboardChangesNothing();
    void pasteEvents();
    void ownCopyRoundTrip();
    void ownCopyKeepsALineFeedThatOtherTextEndsWith();
    void ownCopyReadsTheSameUnderAnotherOwner_data();
    void ownCopyReadsTheSameUnderAnotherOwner();
    void clipboardKeysDoNothingInTheGrid();
};

void DBGridClipboardTest::copiedText_data()
{
    // Each row builds a table, selects from anchor to current (column, row), copies, and compares
    // the exact clipboard text.
    QTest::addColumn<Statements>("statements");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QPoint>("anchor");
    QTest::addColumn<QPoint>("current");
    QTest::addColumn<QString>("text");
    // A single cell copies with no line end. A one-row block also gets none, as the closed
    // two-column case shows, while each row of a taller block ends with CR LF.
    QTest::newRow("one cell, no line end") << FourCars() << true << QPoint(1, 2) << QPoint(1, 2) << "Germany";
    // Columns 1 to 3 of rows 2 and 3 are Country, Price and Type of cars 1 and 2; Price copies
    // with two decimals and fields are separated by tabs.
    QTest::newRow("two rows, three columns")
        << FourCars() << true << QPoint(1, 2) << QPoint(3, 3) << "Germany\t30000.00\tY\r\nItaly\t12000.50\tN\r\n";
    // The block is rows 4 to 5, columns 2 to 3, and it copies top-down whichever way it was
    // selected. Car 3's NULL Price gives an empty field before the tab.
    QTest::newRow("block selected upwards") << FourCars() << true << QPoint(3, 5) << QPoint(2, 4)
                                            << "\tY\r\n9000.00\tN\r\n";
    QTest::newRow("Type y copies Y") << FourCars() << true << QPoint(3, 4) << QPoint(3, 4) << "Y";
    // Only a single 'Y' or 'y' copies as Y: here "Yes" in the Type column copies as N.
    QTest::newRow("Type Yes copies N") << TableWith("Country TEXT, Price REAL, Type TEXT", {"'X', 1, 'Yes'"}) << true
                                       << QPoint(3, 2) << QPoint(3, 2) << "N";
    // Memo cells copy their "(MEMO)" placeholder, not their text, and the boolean Sold copies 1 as
    // Y and 0 as N.
    QTest::newRow("memo, boolean") << TextTable() << true << QPoint(3, 2) << QPoint(4, 3) << "(MEMO)\tY\r\n(MEMO)\tN\r\n";
    // Inside the quotes the CR LF of car 1's Name reads as two line feeds.
    QTest::newRow("CR LF cell is quoted") << TextTable() << true << QPoint(2, 2) << QPoint(2, 2) << "\"a\n\nb\"";
    // Column 1 is Country here: "a" with a line feed and "p", tab, "q" are each wrapped in quotes,
    // and each row still ends with CR LF.
    QTest::newRow("LF, tab and leading quote cells are quoted")
        << TableWith("Country TEXT, Price REAL, Type TEXT", {"'a' || char(10), 1, '\"x\" y'", "'p' || char(9) || 'q', 2, 'N'"})
        << true << QPoint(1, 2) << QPoint(1, 3) << "\"a\n\"\r\n\"p\tq\"\r\n";
    // With the table closed the copy still replaces the clipboard: one cell gives empty text.
    QTest::newRow("closed table, one cell") << FourCars() << false << QPoint(1, 2) << QPoint(1, 2) << "";
    // A closed table keeps the block's shape: two empty fields give one tab.
    QTest::newRow("closed table, block") << FourCars() << false << QPoint(1, 2) << QPoint(2, 2) << "\t";
}

void DBGridClipboardTest::copiedText()
{
    QFETCH(Statements, statements);
    QFETCH(bool, open);
    QFETCH(QPoint, anchor);
    QFETCH(QPoint, current);
    QFETCH(QString, text);
    // The second argument opens the table or leaves it closed for the last two rows.
    TGridFixture f(statements, open);
    Select(f, anchor, current);
    // Puts known text first, so even an empty copy is proved to have replaced the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    f.Grid().CopySelectionToClipboard();
    QCOMPARE(ClipboardText(), text);
}

void DBGridClipboardTest::copyLeavesGridAndTableAsTheyWere()
{
    std::vector<std::string> rows;
    // Forty records are enough for two PageDowns to scroll the grid, so TopRow can be checked as
    // unchanged by the Copy.
    for (int i = 1; i <= 40; ++i)
        rows.push_back(std::to_string(i) + ", 'B', 'C" + std::to_string(i) + "', " + std::to_string(i * 10) + ", 'N', 1, NULL");
    TGridFixture f(CarsTable(rows));
    // Country of the first record; PageDown then moves the focus down through the records.
    f.Click(1, 2);
    f.Key(Qt::Key_PageDown);
    f.Key(Qt::Key_PageDown);
    // A block of three rows selected from its bottom row upwards.
    f.Key(Qt::Key_Up, Qt::ShiftModifier);
    f.Key(Qt::Key_Up, Qt::ShiftModifier);
    f.Key(Qt::Key_Right, Qt::ShiftModifier);
    // Shift+Up twice and Shift+Right once give three rows and two columns (Country, Price), with
    // the focused cell at the top.
    const TGridRect selection = f.Grid().Selection();
    QCOMPARE(selection.bottom - selection.top, 2);
    // Proves the grid has scrolled, so a Copy that walked the records from the top would show up
    // as a moved TopRow.
    QVERIFY(f.Grid().TopRow() > 2);
    const int row = f.Grid().Row();
    const int col = f.Grid().Col();
    const int top = f.Grid().TopRow();
    const int record = f.Table().RecordIndex();
    // The current row is the block's top row because the selection grew upwards.
    QCOMPARE(row, selection.top);

    TCountingLink link;
    link.SetDataSource(&f.Source());
    // Linking may notify the link itself, so the count starts at zero only after SetDataSource.
    link.count = 0;
    f.Grid().CopySelectionToClipboard();

    // Grid row 2 shows the car with ID 1, so row r shows ID r - 1; its Country is "C" plus the ID
    // and its Price is ten times the ID.
    const int first = selection.top - 1;  // the car shown in the block's top row
    QCOMPARE(ClipboardText(), QStringLiteral("C%1\t%2.00\r\nC%3\t%4.00\r\nC%5\t%6.00\r\n")
                                  .arg(first).arg(first * 10).arg(first + 1).arg((first + 1) * 10)
                                  .arg(first + 2).arg((first + 2) * 10));
    // No notification at all: the Copy reads the block without scrolling the dataset or changing
    // its state.
    QCOMPARE(link.count, 0);
    QCOMPARE(f.Grid().Selection(), selection);
    QCOMPARE(f.Grid().Row(), row);
    QCOMPARE(f.Grid().Col(), col);
    QCOMPARE(f.Grid().TopRow(), top);
    QCOMPARE(f.Table().RecordIndex(), record);
    // The table is still browsing, with no record left in edit state by the read.
    QCOMPARE(f.Table().State(), dsBrowse);
}

void DBGridClipboardTest::paste_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QPoint>("anchor");
    QTest::addColumn<QPoint>("current");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("prices");
    QTest::addColumn<int>("record");
    QTest::addColumn<int>("colCount");
    QTest::addColumn<QStringList>("messages");
    // The file's Prices in ID order before any write, used by the cases that must write nothing.
    const QString unchanged = QStringLiteral("30000|12000.5|<null>|9000");
    // Price column of grid row 2, which is record 0 (Audi).
    const QPoint price(2, 2);
    QTest::newRow("12.5 into one Price") << true << price << price << "12.5" << "12.5|12000.5|<null>|9000" << 0 << 4
                                         << QStringList();
    QTest::newRow("Country skipped on three lines")
        << true << QPoint(1, 2) << QPoint(1, 2) << "X\t1\r\nY\t2\r\nZ\t3\r\n" << "1|2|3|9000" << 2 << 4
        << QStringList();
    // At record 1 the four fields reach past the last column, so the grid gains a fifth column.
    // Only Price is written: the file's Type stays N, as paste() checks on every row.
    QTest::newRow("four fields grow to five columns")
        << true << QPoint(2, 3) << QPoint(2, 3) << "1\tY\tx\tz" << "30000|1|<null>|9000" << 1 << 5 << QStringList();
    // The empty middle line sets record 1's Price to NULL, and the third line writes record 2.
    QTest::newRow("empty line gives empty Price")
        << true << price << price << "5\r\n\r\n7" << "5|<null>|7|9000" << 2 << 4 << QStringList();
    QTest::newRow("negative number") << true << price << price << "-5" << "-5|12000.5|<null>|9000" << 0 << 4
                                     << QStringList();
    // Without goEditing nothing is written, and the record stays at the selected row 4 (record 2).
    QTest::newRow("editing off") << false << QPoint(2, 4) << QPoint(2, 4) << "12.5" << unchanged << 2 << 4
                                 << QStringList();
    // Only the clipboard's one value is written, at the block's top-left; the rest of the larger
    // selection is left alone.
    QTest::newRow("selection larger than the block")
        << true << price << QPoint(3, 5) << "8" << "8|12000.5|<null>|9000" << 0 << 4 << QStringList();
    QTest::newRow("four rows, current at the bottom")
        << true << price << QPoint(2, 5) << "1\r\n2\r\n3\r\n4\r\n" << "1|2|3|4" << 3 << 4 << QStringList();
    // An upward selection from row 5 to row 3 pastes from row 3, record 1, so records 1 and 2 get
    // 1 and 2.
    QTest::newRow("upward selection: from its top row")
        << true << QPoint(2, 5) << QPoint(2, 3) << "1\r\n2\r\n" << "30000|1|2|9000" << 2 << 4 << QStringList();
    // Country takes nothing, yet the current record still moves to record 1, where the last of the
    // two lines would go.
    QTest::newRow("no editable cell: the record still moves")
        << true << QPoint(1, 2) << QPoint(1, 5) << "X\r\nY\r\n" << unchanged << 1 << 4 << QStringList();
    QTest::newRow("LF lines of another program") << true << price << price << "1\n2\n3\n" << "1|2|3|9000" << 2 << 4
                                                 << QStringList();
    // Starting at record 2, only records 2 and 3 exist for the four lines, so two lines are
    // reported as not written.
    QTest::newRow("lines past the last record")
        << true << QPoint(2, 4) << QPoint(2, 4) << "1\n2\n3\n4\n" << "30000|12000.5|1|2" << 3 << 4
        << QStringList{"2 lines were not written because the table has no more records."};
    // "1\r\n2" has two lines even without a final line end; from the last record one of them has
    // nowhere to go.
    QTest::newRow("one line past the last record")
        << true << QPoint(2, 5) << QPoint(2, 5) << "1\r\n2" << "30000|12000.5|<null>|1" << 3 << 4
        << QStringList{"1 line was not written because the table has no more records."};
}

void DBGridClipboardTest::paste()
{
    QFETCH(bool, editing);
    QFETCH(QPoint, anchor);
    QFETCH(QPoint, current);
    QFETCH(QString, text);
    QFETCH(QString, prices);
    QFETCH(int, record);
    QFETCH(int, colCount);
    QFETCH(QStringList, messages);
    TGridFixture f(FourCars());
    // Removes goEditing from the option set for the read-only case.
    if (!editing)
        f.Grid().SetOptions(f.Grid().Options() - goEditing);
    Select(f, anchor, current);
    // Plain text set by the test, not by the grid's own Copy.
    FromOtherProgram(text);
    TMessageCapture capture;
    PasteAsTheButton(f);

    // The only column any case is allowed to change.
    QCOMPARE(QString::fromStdString(FileColumn(f, "Price")), prices);
    // Country and Type must keep their values in every case, even when pasted fields fall on them.
    QCOMPARE(FileColumn(f, "Country"), std::string("Germany|Italy|USA|Korea"));
    QCOMPARE(FileColumn(f, "Type"), std::string("Y|N|y|N"));
    QCOMPARE(f.Table().RecordIndex(), record);
    // The grid row follows the record: row 2 shows record 0.
    QCOMPARE(f.Grid().Row(), 2 + record);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Grid().ColCount(), colCount);
    QCOMPARE(capture.Texts(), messages);
    // Pasting into an existing table never adds records, even when lines are left over.
    QCOMPARE(f.Count(), std::string("4"));
    // The grown fifth column shows nothing in its title row or in the pasted row.
    if (colCount == 5) {
        QCOMPARE(f.Shown(4, 3), QString());
        QCOMPARE(f.Shown(4, 0), QString());
    }
    // The clipboard still holds "12.5" and the selection is still record 2, whose Price was NULL.
    if (!editing) {
        // Checking "Allow Editing" again makes the same paste write.
        f.Grid().SetOptions(f.Grid().Options() + goEditing);
        // Shown because the earlier paste wrote nothing while editing was off, not because of any
        // later action.
        PasteAsTheButton(f);
        QCOMPARE(FileColumn(f, "Price"), std::string("30000|12000.5|12.5|9000"));
    }
}

void DBGridClipboardTest::refusedTextStopsThePaste()
{
    TGridFixture f(FourCars());
    Select(f, {2, 2}, {2, 2});
    // The second value cannot be parsed as a number for Price.
    FromOtherProgram(QStringLiteral("1\r\nabc\r\n3\r\n"));
    TMessageCapture capture;
    PasteAsTheButton(f);
    // The conversion message names the value and the field, and is the only message.
    QCOMPARE(capture.Texts(), QStringList{"'abc' is not a valid floating point value for field 'Price'"});
    // Record 0 was written before the refusal, and the third line is never tried.
    QCOMPARE(FileColumn(f, "Price"), std::string("1|12000.5|<null>|9000"));
    // The record stays in edit state, unchanged, until the user moves on.
    QCOMPARE(f.Table().RecordIndex(), 1);
    // Record 1 is left in edit state without the refused value.
    QCOMPARE(f.Table().State(), dsEdit);
    // The cell still shows the old Price, formatted with two decimals.
    QCOMPARE(f.Shown(2, 3), QStringLiteral("12000.50"));
    // Moving to another row ends the edit, and since nothing was changed the file keeps 12000.5.
    f.Click(2, 5);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(FileColumn(f, "Price"), std::string("1|12000.5|<null>|9000"));
}

void DBGridClipboardTest::refusedPostStopsThePaste()
{
    // Price must stay below 1000000 (a CHECK in the file).
    TGridFixture f(FourCars());
    Select(f, {2, 2}, {2, 2});
    // The second value parses but breaks the file's CHECK, so it fails only when the record is
    // posted.
    FromOtherProgram(QStringLiteral("5\n2000000\n7\n"));
    TMessageCapture capture;
    PasteAsTheButton(f);
    // Exactly one message, carrying the database's error, which mentions the limit.
    QCOMPARE(capture.Texts().size(), 1);
    QVERIFY2(capture.Texts().first().contains(QStringLiteral("1000000")), qPrintable(capture.Texts().first()));
    QCOMPARE(FileColumn(f, "Price"), std::string("5|12000.5|<null>|9000"));
    // The record keeps the rejected value in edit state.
    QCOMPARE(f.Table().RecordIndex(), 1);
    QCOMPARE(f.Table().State(), dsEdit);
    // The rejected text stays in the field so the user can see and correct it.
    QCOMPARE(f.Table().FieldByName("Price")->EditText(), QStringLiteral("2000000"));
    // Editing works as before: the user corrects the value and leaves.
    f.Type("123");
    // Return posts the corrected record, proving the edit state left by the paste is a normal one.
    f.Key(Qt::Key_Return);
    QCOMPARE(FileColumn(f, "Price"), std::string("5|123|<null>|9000"));
}

void DBGridClipboardTest::pasteIntoAnEmptyTable()
{
    // CarsTable with no rows gives an empty Cars table.
    TGridFixture f(CarsTable({}));
    Select(f, {2, 2}, {2, 2});
    // Three lines; the first has a Price and a Type value.
    FromOtherProgram(QStringLiteral("9\tY\n8\n7\n"));
    TMessageCapture capture;
    PasteAsTheButton(f);
    // An empty table takes one new record for the first line and no more.
    QCOMPARE(f.Count(), std::string("1"));
    QCOMPARE(FileColumn(f, "Price"), std::string("9"));
    // Type takes no pasted value here either, so the new record's Type stays NULL.
    QCOMPARE(FileColumn(f, "Type"), std::string("<null>"));
    // The other two lines are reported, as when pasting past the last record.
    QCOMPARE(capture.Texts(), QStringList{"2 lines were not written because the table has no more records."});
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Table().RecordIndex(), 0);
}

// The automatic ID takes no pasted value: the other fields of each line are
// written, and the paste tells once why the IDs were not.
void DBGridClipboardTest::aFieldThatTakesNoValueSaysWhyOnce()
{
    TGridFixture f(TextTable());
    Select(f, {1, 2}, {1, 2});
    // ID is column 1, so each line's first field is offered to the ID and its second to Name.
    FromOtherProgram(QStringLiteral("7\tfirst\r\n8\tsecond\r\n"));
    TMessageCapture capture;
    PasteAsTheButton(f);
    // The IDs keep the database's numbers, and no record is added or moved.
    QCOMPARE(FileColumn(f, "ID"), std::string("1|2|3|4"));
    QCOMPARE(FileColumn(f, "Name"), std::string("first|second|Yes|four"));
    // One message for the whole paste, not one per line.
    QCOMPARE(capture.Texts(), QStringList{"Field 'ID' cannot be modified. The database numbers its records itself."});
}

void DBGridClipboardTest::pictureOnlyClipboardChangesNothing()
{
    TGridFixture f(FourCars());
    Select(f, {2, 2}, {2, 2});
    // setMimeData takes ownership of this object, so it is not deleted here.
    auto* picture = new QMimeData;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    picture->setImageData(image);
    // The clipboard now offers only an image.
    QGuiApplication::clipboard()->setMimeData(picture);
    // The application's Clipboard wrapper sees no text, which is the condition the paste checks.
    QVERIFY(!Clipboard()->HasText());
    TMessageCapture capture;
    int events = 0;
    // OnClipboardPasteDone must not fire when there was nothing to paste.
    f.Grid().OnClipboardPasteDone = [&](TObject*) { ++events; };
    PasteAsTheButton(f);
    QCOMPARE(capture.Texts(), QStringList());
    // With no text the paste does nothing: no event, no message, no write, no edit state.
    QCOMPARE(events, 0);
    QCOMPARE(FileColumn(f, "Price"), std::string("30000|12000.5|<null>|9000"));
    QCOMPARE(f.Table().State(), dsBrowse);
}

void DBGridClipboardTest::pasteEvents()
{
    TGridFixture f(FourCars());
    Select(f, {1, 2}, {1, 2});
    QStringList seen;
    TGridRect changed;
    int done = 0;
    // Called once for each cell that can take a value, with that cell's grid column and row,
    // before it is written.
    f.Grid().OnClipboardBeforePasteCell = [&](TObject* sender, int col, int row, QString& value, bool& allow) {
        QCOMPARE(sender, &f.Grid());
        seen << QStringLiteral("before %1,%2 %3").arg(col).arg(row).arg(value);
        // Refusing "2" leaves record 1's Price as it was and suppresses that cell's after-event.
        if (value == QLatin1String("2"))
            allow = false;
        // The handler can rewrite the value: "3" is written as "33".
        if (value == QLatin1String("3"))
            value = QStringLiteral("33");
    };
    // Reports the value actually written, so it shows "33" and never the original "3".
    f.Grid().OnClipboardAfterPasteCell = [&](TObject*, int col, int row, const QString& value) {
        seen << QStringLiteral("after %1,%2 %3").arg(col).arg(row).arg(value);
    };
    f.Grid().OnCellsChanged = [&](TObject*, const TGridRect& r) {
        changed = r;
        seen << QStringLiteral("changed");
    };
    f.Grid().OnClipboardPasteDone = [&](TObject*) {
        ++done;
        seen << QStringLiteral("done");
    };
    FromOtherProgram(QStringLiteral("X\t1\nY\t2\nZ\t3\n"));
    PasteAsTheButton(f);
    // "Country" cells take nothing, so they raise nothing.
    QCOMPARE(seen, QStringList({"before 2,2 1", "after 2,2 1", "before 2,3 2", "before 2,4 3", "after 2,4 33",
                                "changed", "done"}));
    QCOMPARE(changed, (TGridRect{1, 2, 2, 4}));
    QCOMPARE(done, 1);
    // Record 0 gets 1, record 1 is untouched because it was refused, and record 2 gets the
    // rewritten 33.
    QCOMPARE(FileColumn(f, "Price"), std::string("1|12000.5|33|9000"));
}

void DBGridClipboardTest::ownCopyRoundTrip()
{
    {
        // A block copied and pasted at the same place changes nothing.
        TGridFixture f(FourCars());
        // One string per record holding every field; Price * 1.0 reads 30000 and 30000.0 alike,
        // and IFNULL keeps NULL Notes visible.
        const std::string all = "ID || Brand || Country || (Price * 1.0) || Type || HP || IFNULL(Notes, '-')";
        const std::string before = FileColumn(f, all);
        // Country, Price and Type of all four cars, including car 3's NULL Price and lower-case
        // 'y'.
        Select(f, {1, 2}, {3, 5});
        f.Grid().CopySelectionToClipboard();
        // Pasting from a single-cell selection writes the whole clipboard block from that cell.
        Select(f, {1, 2}, {1, 2});
        PasteAsTheButton(f);
        QCOMPARE(FileColumn(f, all), before);
        // Pasted elsewhere, the prices move down by two records.
        Select(f, {2, 2}, {2, 3});
        // The Prices of records 0 and 1.
        f.Grid().CopySelectionToClipboard();
        // Record 2, so the two values fall on records 2 and 3.
        Select(f, {2, 4}, {2, 4});
        PasteAsTheButton(f);
        // Records 2 and 3 now repeat the first two Prices; records 0 and 1 are unchanged.
        QCOMPARE(FileColumn(f, "Price * 1.0"), std::string("30000.0|12000.5|30000.0|12000.5"));
    }
    {
        // A text cell with CR LF comes back with two line feeds; a memo's
        // placeholder does not replace its text; check boxes keep theirs.
        TGridFixture f(TextTable());
        // Name, Notes and Sold of car 1, copied as one row.
        Select(f, {2, 2}, {4, 2});
        f.Grid().CopySelectionToClipboard();
        // Pasted into the row of ID 3, whose Name is "Yes", Notes NULL and Sold 0.
        Select(f, {2, 4}, {2, 4});
        PasteAsTheButton(f);
        // Compared as hex so the line feeds are compared exactly: the quoted CR LF comes back as
        // two LFs.
        QCOMPARE(f.FileValue("SELECT hex(Name) FROM Cars WHERE ID = 3"), QByteArray("a\n\nb").toHex().toUpper().toStdString());
        // The "(MEMO)" placeholder is not written: ID 3's Notes stays NULL.
        QCOMPARE(FileColumn(f, "Notes"), std::string("long text|x|<null>|<null>"));
        // ID 3 keeps Sold 0 although "Y" was pasted over it.
        QCOMPARE(FileColumn(f, "Sold"), std::string("1|0|0|1"));
    }
}

void DBGridClipboardTest::ownCopyKeepsALineFeedThatOtherTextEndsWith()
{
    // Name of car 2 is "abc" and a line feed.
    TGridFixture f(TextTable());
    Select(f, {2, 3}, {2, 3});
    // The trailing LF makes the cell quoted on copy.
    f.Grid().CopySelectionToClipboard();
    // One cell, so no line end follows the closing quote.
    QCOMPARE(ClipboardText(), QStringLiteral("\"abc\n\""));
    Select(f, {2, 4}, {2, 4});
    PasteAsTheButton(f);
    QCOMPARE(f.FileValue("SELECT hex(Name) FROM Cars WHERE ID = 3"), QByteArray("abc\n").toHex().toUpper().toStdString());
    // The same text from another program is one line ended by its LF.
    FromOtherProgram(QStringLiteral("abc\n"));
    // Record 3, ID 4.
    Select(f, {2, 5}, {2, 5});
    PasteAsTheButton(f);
    // Unquoted text from another program loses its final LF, which is read as the end of the line.
    QCOMPARE(f.FileValue("SELECT hex(Name) FROM Cars WHERE ID = 4"), QByteArray("abc").toHex().toUpper().toStdString());
}

void DBGridClipboardTest::ownCopyReadsTheSameUnderAnotherOwner_data()
{
    // The SQL expression for car 1's Name, spliced into the INSERT.
    QTest::addColumn<QString>("name");  // an SQL expression
    QTest::addColumn<QPoint>("anchor");
    QTest::addColumn<QPoint>("current");
    QTest::addColumn<QString>("back");  // hex of the Name read back
    // Car 1's Name is `name`, car 2's "keep me"; column 2 is Name.
    QTest::newRow("one row, cell with LF") << "'first line' || char(10) || 'second line'" << QPoint(2, 2) << QPoint(2, 2)
                                           << "first line\nsecond line";
    // A lone CR inside quoted text reads back as a LF.
    QTest::newRow("one row, quotes around a CR") << "'a\"b' || char(13) || 'c\"d'" << QPoint(2, 2) << QPoint(2, 2)
                                                 << "a\"b\nc\"d";
    // Two columns are selected, so Other's "o1" is copied and pasted back too.
    QTest::newRow("one row, leading quote and tab") << "'\"q' || char(9) || 'r\"'" << QPoint(2, 2) << QPoint(3, 2)
                                                    << "\"q\tr\"";
    // Two rows: car 2's "keep me" and "o2" are copied and written back unchanged.
    QTest::newRow("two rows, CR LF and quotes") << "'\"' || char(13, 10) || '\"\"'" << QPoint(2, 2) << QPoint(3, 3)
                                                << "\"\n\n\"\"";
}

void DBGridClipboardTest::ownCopyReadsTheSameUnderAnotherOwner()
{
    // Another program (a clipboard manager) takes the copied text over
    // before the paste: the text reads the same, so each cell comes back
    // into its own record, CRs as LFs, and no other record changes.
    QFETCH(QString, name);
    QFETCH(QPoint, anchor);
    QFETCH(QPoint, current);
    QFETCH(QString, back);
    // The table is named Cars so the queries can reach it; column 2 is Name and column 3 is Other.
    TGridFixture f(TableWith("ID INTEGER PRIMARY KEY, Name TEXT, Other TEXT",
                             {"1, " + name.toStdString() + ", 'o1'", "2, 'keep me', 'o2'", "3, 'last', 'o3'"}));
    Select(f, anchor, current);
    f.Grid().CopySelectionToClipboard();
    // Setting the same text again makes the clipboard belong to this program's plain-text path
    // rather than the grid's own copy.
    FromOtherProgram(ClipboardText());
    TMessageCapture capture;
    // The paste starts at the block's top-left cell, where the copy began.
    Select(f, anchor, anchor);
    PasteAsTheButton(f);
    QCOMPARE(capture.Texts(), QStringList());
    QCOMPARE(f.FileValue("SELECT hex(Name) FROM Cars WHERE ID = 1"), back.toUtf8().toHex().toUpper().toStdString());
    // Every field of every record is checked, so a line split at the wrong place would move text
    // into another record.
    QCOMPARE(FileColumn(f, "ID || ':' || Name || ':' || Other"),
             std::string("1:") + back.toStdString() + ":o1|2:keep me:o2|3:last:o3");
    // No record is added by lines that split wrongly.
    QCOMPARE(f.Count(), std::string("3"));
}

void DBGridClipboardTest::clipboardKeysDoNothingInTheGrid()
{
    // With the window's settings ("AllowDeleteRow" off: with it on, Shift
    // and Ctrl+Delete delete the record as Delete does).
    TGridFixture f(FourCars());
    Select(f, {2, 2}, {2, 3});
    FromOtherProgram(QStringLiteral("7"));
    // Copy, paste, cut and delete shortcuts in both their Ctrl+letter and Insert/Delete forms.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> keys[] = {
        {Qt::Key_C, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ControlModifier}, {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_Insert, Qt::ShiftModifier}, {Qt::Key_X, Qt::ControlModifier}, {Qt::Key_Delete, Qt::ShiftModifier},
    };
    // None of the keys may open the cell editor.
    for (const auto& [key, modifiers] : keys) {
        f.Key(key, modifiers);
        QVERIFY(!f.Grid().EditorMode());
    }
    // Still the text set before the keys, so neither Ctrl+C nor Ctrl+Insert nor Ctrl+X copied.
    QCOMPARE(ClipboardText(), QStringLiteral("7"));
    QCOMPARE(FileColumn(f, "Price"), std::string("30000|12000.5|<null>|9000"));
    // Shift+Delete deleted no record.
    QCOMPARE(f.Count(), std::string("4"));
    QCOMPARE(f.Table().State(), dsBrowse);
}

// QTEST_MAIN supplies main and the application object that the clipboard calls need.
QTEST_MAIN(DBGridClipboardTest)
#include "DBGridClipboardTest.moc"
