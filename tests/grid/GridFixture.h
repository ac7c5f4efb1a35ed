#pragma once
// A window holding a grid built from the window's stored design
// (ApplyGridDesign) and a navigator, bound to a table "Cars" of a small
// SQLite file made in a temporary folder, and helpers that drive the grid as
// a user does (clicks and keys on the widget, not its methods).

#include "ADOTable.h"
#include "DBDataGrid.h"
#include "DBNavigator.h"
#include "DataSource.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

namespace gridtest {

// The table, with a switch that makes it refuse changes as a read-only file
// does (CanModify false).
class TTestTable : public TADOTable
{
public:
    bool forceReadOnly = false;
    bool CanModify() const override { return !forceReadOnly && TADOTable::CanModify(); }
};

class TGridFixture
{
public:
    // Makes the file with `statements`, builds the window and, with `open`,
    // opens the table.
    explicit TGridFixture(const std::vector<std::string>& statements, bool open = true);
    ~TGridFixture();

    const std::string& Path() const { return path_; }
    TTestTable& Table() { return table_; }
    TDataSource& Source() { return source_; }
    TDBDataGrid& Grid() { return *grid_; }
    TDBNavigator& Navigator() { return *navigator_; }
    QWidget& Window() { return *window_; }

    // The text a cell shows ("[x]" / "[ ]" for check boxes).
    QString Shown(int col, int row) const;
    // The header texts of row `row`, columns 1 and up, joined by '|'.
    QString Headers(int row) const;

    // Mouse and keys, sent where the user's would go: a key goes to the
    // open editor, if any, else to the grid.
    void Click(int col, int row, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    void Type(const QString& text);
    // Turns the wheel by `notches` (positive: away from the user, up), or
    // by `angleDelta` eighths of a degree (120 to a notch).
    void Wheel(int notches);
    void WheelBy(int angleDelta);
    // Clicks a navigator button with the mouse.
    void Press(TNavigateBtn button);

    // A value read through a connection of its own.
    std::string FileValue(const std::string& sql) const;
    // The Price of the car `id`, and the number of cars, read the same way.
    std::string Price(int id) const;
    std::string Count() const;

    // Replaces the open editor's text by `text` with Ctrl+A, Ctrl+V: pastes
    // are not filtered by any editor kind.
    void Paste(const QString& text);
    // The open editor's text.
    QString EditorText() const;

private:
    QTemporaryDir dir_;
    std::string path_;
    TTestTable table_;
    TDataSource source_;
    std::unique_ptr<QWidget> window_;
    TDBDataGrid* grid_ = nullptr;
    TDBNavigator* navigator_ = nullptr;
};

// Answers the real modal message boxes that open while it lives, as a user
// would: a polling timer waits until a box is open and holds the keyboard
// focus (as the box's button takes it), records its text and presses its
// first button. No message hook is involved.
class TModalBoxCloser
{
public:
    TModalBoxCloser();
    ~TModalBoxCloser();
    TModalBoxCloser(const TModalBoxCloser&) = delete;
    TModalBoxCloser& operator=(const TModalBoxCloser&) = delete;

    // The texts of the boxes closed so far, in order.
    const QStringList& Texts() const { return texts_; }

private:
    void Poll();

    QTimer timer_;
    QStringList texts_;
    int waited_ = 0;
};

// The footer as the window's FormCreate sets it up: shown, with the sum,
// average and minimum of columns 4, 5 and 6.
void ShowFooter(TDBDataGrid& grid);
// The footer's texts of columns 4 to 6, joined by '|'.
QString Footer(TDBDataGrid& grid);

// A table "Cars" with `columns` (SQL column definitions) and `rows` (SQL
// value lists).
std::vector<std::string> TableWith(const std::string& columns, const std::vector<std::string>& rows = {});

// Three cars; record i stands in grid row 2 + i; Price is column 2, Type
// column 3: (1 Audi Germany 30000 'Y'), (2 Fiat Italy 12000.5 'N'),
// (3 Ford USA NULL 'y').
std::vector<std::string> ThreeCars();

// The sample's columns: ID (auto-increment), Brand, Country,
// Price CURRENCY below 1000000 (a CHECK), Type VARCHAR(3), HP INTEGER,
// Notes MEMO, and the rows given as SQL value lists.
std::vector<std::string> CarsTable(const std::vector<std::string>& rows);

} // namespace gridtest
