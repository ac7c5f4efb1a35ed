/*
 * Builds the test window around a fresh database file in a temporary folder: a table bound to a
 * data source, and a grid and navigator bound to that source. Tests drive the widgets through
 * QtTest's synthesised mouse, key and wheel events, never through the grid's own methods. Values
 * said to be stored are read back by a separate query on the same file path. TModalBoxCloser
 * answers message boxes by polling for the active modal box. The free functions build the SQL
 * statements the fixture runs and set up the footer.
 */
#include "GridFixture.h"

#include "SqliteFixture.h"
#include "Unit1Design.h"

#include <QApplication>
#include <QClipboard>
#include <QAbstractButton>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QWheelEvent>

namespace gridtest {

// The file must exist before the connection string names it. The grid and navigator are bound to
// the same source, so both follow one current record. The table is opened last, after the window
// is shown and the grid has focus; with open false the test opens it itself.
TGridFixture::TGridFixture(const std::vector<std::string>& statements, bool open)
{
    // dir_ is a QTemporaryDir member, so the file lives in a folder that is removed with the
    // fixture.
    path_ = dir_.filePath(QStringLiteral("cars.mdb")).toStdString();
    fixture::MakeDatabase(path_, statements);
    table_.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Persist Security Info=False")
                                   .arg(QString::fromStdString(path_)));
    table_.SetTableName(QStringLiteral("Cars"));
    source_.SetDataSet(&table_);
    window_ = std::make_unique<QWidget>();
    window_->resize(921, 356);
    // The grid and navigator are children of window_, and Qt deletes them with it. The raw
    // pointers are never deleted here.
    grid_ = new TDBDataGrid(window_.get());
    ApplyGridDesign(*grid_, Form1Design().grid);
    grid_->SetDataSource(&source_);
    navigator_ = new TDBNavigator(window_.get());
    navigator_->SetBounds(8, 8, 240, 25);
    navigator_->SetDataSource(&source_);
    window_->show();
    grid_->setFocus();
    if (open)
        table_.Open();
}

// The window, and with it the grid and navigator, is destroyed before the data source, the table
// and the temporary folder.
TGridFixture::~TGridFixture()
{
    window_.reset();
}

// Check-box cells are reported by their checked state, so tests can compare "[x]" and "[ ]" like
// any other text.
QString TGridFixture::Shown(int col, int row) const
{
    const TCellContent content = grid_->CellContent(col, row);
    if (content.kind == TCellKind::CheckBox)
        return content.checked ? QStringLiteral("[x]") : QStringLiteral("[ ]");
    return content.text;
}

// Column 0, the fixed column, is skipped. With four columns the result joins columns 1 to 3, for
// example "Country|Price|Type".
QString TGridFixture::Headers(int row) const
{
    QStringList texts;
    for (int c = 1; c < grid_->ColCount(); ++c)
        texts << Shown(c, row);
    return texts.join(QLatin1Char('|'));
}

void TGridFixture::Click(int col, int row, Qt::KeyboardModifiers modifiers)
{
    // CellRect is empty for a cell that is scrolled out of view; the assert stops the test instead
    // of clicking nowhere.
    const QRect rect = grid_->CellRect(col, row);
    QTEST_ASSERT(!rect.isEmpty());
    // Off the centre: a click anywhere in a check-box cell toggles it.
    QTest::mouseClick(grid_->viewport(), Qt::LeftButton, modifiers, rect.topLeft() + QPoint(rect.width() - 5, 5));
}

void TGridFixture::Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    // The target is chosen at the moment the key is sent, because a previous key may have opened
    // or closed the editor.
    QWidget* target = grid_->EditorMode() ? grid_->InplaceEditor()->Widget() : grid_;
    QTest::keyClick(target, key, modifiers);
}

void TGridFixture::Type(const QString& text)
{
    // Sending one character at a time lets the first character open the editor on the grid. The
    // rest then go to the editor widget that the first one created.
    for (const QChar ch : text) {
        QWidget* target = grid_->EditorMode() ? grid_->InplaceEditor()->Widget() : grid_;
        QTest::keyClicks(target, QString(ch));
    }
}

void TGridFixture::Wheel(int notches)
{
    // One notch is 120; Wheel(-1) sends -120, a turn towards the user.
    WheelBy(120 * notches);
}

void TGridFixture::WheelBy(int angleDelta)
{
    // The event is aimed at the centre of column 1 in the current row. Only a vertical angle delta
    // is set, and it is sent synchronously to the viewport.
    const QPointF pos = grid_->CellRect(1, grid_->Row()).center();
    QWheelEvent event(pos, grid_->viewport()->mapToGlobal(pos), QPoint(), QPoint(0, angleDelta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid_->viewport(), &event);
}

void TGridFixture::Press(TNavigateBtn button)
{
    // A real mouse click on the button, so the navigator's own click handling runs.
    QTest::mouseClick(navigator_->Button(button), Qt::LeftButton);
}

// fixture::QueryValue opens the file at path_ itself, not through table_, so the result shows what
// actually reached the file.
std::string TGridFixture::FileValue(const std::string& sql) const { return fixture::QueryValue(path_, sql); }

std::string TGridFixture::Price(int id) const
{
    // For example, Price(2) runs "SELECT Price FROM Cars WHERE ID = 2".
    return FileValue("SELECT Price FROM Cars WHERE ID = " + std::to_string(id));
}

std::string TGridFixture::Count() const { return FileValue("SELECT COUNT(*) FROM Cars"); }

void TGridFixture::Paste(const QString& text)
{
    // The system clipboard is used. Ctrl+A selects the whole editor text so that Ctrl+V replaces
    // it instead of inserting.
    QApplication::clipboard()->setText(text);
    Key(Qt::Key_A, Qt::ControlModifier);
    Key(Qt::Key_V, Qt::ControlModifier);
}

QString TGridFixture::EditorText() const
{
    // The editor widget is assumed to be a QLineEdit, so this only holds while a text-kind editor
    // is open.
    return static_cast<QLineEdit*>(grid_->InplaceEditor()->Widget())->text();
}

TModalBoxCloser::TModalBoxCloser()
{
    // A zero-delay timer would fire before the box's own event loop runs.
    timer_.setInterval(10);
    // Poll runs every 10 ms for as long as the closer lives.
    QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
    timer_.start();
}

TModalBoxCloser::~TModalBoxCloser() { timer_.stop(); }

void TModalBoxCloser::Poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // With no modal message box, or one without buttons, the wait counter restarts, so the 2 s
    // limit counts from when a box first appears.
    if (!box || box->buttons().isEmpty()) {
        waited_ = 0;
        return;
    }
    // Close the box only once it has taken the focus (its button), as a
    // user's box has by the time they read it; give up waiting after ~2 s.
    QWidget* focus = QApplication::focusWidget();
    const bool focused = focus && focus->window() == box;
    if (!focused && ++waited_ < 200)
        return;
    waited_ = 0;
    texts_ << box->text();
    // Clicking the first button closes the box and ends its modal loop, so the code that showed it
    // carries on.
    box->buttons().first()->click();
}

void ShowFooter(TDBDataGrid& grid)
{
    // Columns 4 to 6 get the sum, the average and the minimum.
    grid.FloatingFooter().SetVisible(true);
    grid.FloatingFooter().SetColumnCalc(4, acSUM);
    grid.FloatingFooter().SetColumnCalc(5, acAVG);
    grid.FloatingFooter().SetColumnCalc(6, acMIN);
}

QString Footer(TDBDataGrid& grid)
{
    QStringList texts;
    for (int c = 4; c <= 6; ++c)
        texts << grid.Cells(c, grid.RowCount() - 1);
    return texts.join(QLatin1Char('|'));
}

std::vector<std::string> TableWith(const std::string& columns, const std::vector<std::string>& rows)
{
    // The INSERTs name no columns, so each row's values must follow the order of `columns`.
    std::vector<std::string> statements = {"CREATE TABLE Cars (" + columns + ")"};
    for (const std::string& row : rows)
        statements.push_back("INSERT INTO Cars VALUES (" + row + ")");
    return statements;
}

std::vector<std::string> ThreeCars()
{
    // The Ford has a NULL Price and HP and an empty Notes, while the Fiat's Notes is NULL.
    return CarsTable({"1, 'Audi', 'Germany', 30000, 'Y', 150, 'fast'", "2, 'Fiat', 'Italy', 12000.5, 'N', 70, NULL",
                      "3, 'Ford', 'USA', NULL, 'y', NULL, ''"});
}

std::vector<std::string> CarsTable(const std::vector<std::string>& rows)
{
    // The CHECK lets Price be NULL or below 1000000. The edit tests rely on this to have 2000000
    // refused by the file.
    std::vector<std::string> statements = {
        "CREATE TABLE Cars (ID INTEGER PRIMARY KEY, Brand VARCHAR(20), Country VARCHAR(30), "
        "Price CURRENCY CHECK (Price IS NULL OR Price < 1000000), Type VARCHAR(3), HP INTEGER, Notes MEMO)"};
    for (const std::string& row : rows)
        statements.push_back("INSERT INTO Cars (ID, Brand, Country, Price, Type, HP, Notes) VALUES (" + row + ")");
    return statements;
}

} // namespace gridtest
