// A new record in a table with several required columns (NOT NULL, no
// default): it waits in insert state, keeping what was typed, until its
// last required column is filled or the user leaves it; a post refused then
// names the empty required columns and keeps record and cursor. A required
// column the user cannot fill in the grid makes the record post at once.
// Records being edited post cell by cell. Every value is read back through
// a connection of its own.

#include "GridFixture.h"

#include "Application.h"
#include "MessageBox.h"
#include "SqliteFixture.h"

#include <QtTest>

using namespace gridtest;

namespace {

// Automatic columns: 1 ID (automatic number), 2 Make, 3 Model, 4 Year,
// 5 Seats (a default). Make and Model are required.
std::vector<std::string> RequiredTable()
{
    return TableWith("ID INTEGER PRIMARY KEY, Make TEXT NOT NULL, Model TEXT NOT NULL, Year INTEGER, "
                     "Seats INTEGER NOT NULL DEFAULT 4",
                     {"1, 'Audi', 'A4', 2000, 5"});
}

// Runs `steps`, words separated by spaces:
//   ins          the navigator's Insert (a new record in row 2)
//   post, cancel the navigator's Post and Cancel
//   cN           a click on column N of the current row
//   rN           a click on row N of the current column
//   =TEXT        TEXT typed
//   tab, enter, up, down, esc   keys
//   ro:N         column N made read-only
//   hide:N       column N made zero pixels wide
void Run(TGridFixture& f, const QString& steps)
{
    for (const QString& step : steps.split(' ', Qt::SkipEmptyParts)) {
        if (step == "ins")
            f.Press(nbInsert);
        else if (step == "post")
            f.Press(nbPost);
        else if (step == "cancel")
            f.Press(nbCancel);
        else if (step.startsWith("ro:"))
            f.Grid().Columns()[step.mid(3).toInt()]->ReadOnly = true;
        else if (step.startsWith('c'))
            f.Click(step.mid(1).toInt(), f.Grid().Row());
        else if (step.startsWith('r'))
            f.Click(f.Grid().Col(), step.mid(1).toInt());
        else if (step.startsWith('='))
            f.Type(step.mid(1));
        else if (step == "tab")
            f.Key(Qt::Key_Tab);
        else if (step == "enter")
            f.Key(Qt::Key_Return);
        else if (step == "up")
            f.Key(Qt::Key_Up);
        else if (step == "down")
            f.Key(Qt::Key_Down);
        else if (step == "esc")
            f.Key(Qt::Key_Escape);
        else if (step.startsWith("hide:"))
            f.Grid().SetColWidths(step.mid(5).toInt(), 0);
        else
            QFAIL(qPrintable("unknown step " + step));
    }
}

QString FileRows(const TGridFixture& f)
{
    const std::vector<std::string> rows =
        fixture::Query(f.Path(), "SELECT Make, Model, Year, Seats FROM Cars ORDER BY ID");
    QStringList texts;
    for (const std::string& row : rows)
        texts << QString::fromStdString(row);
    return texts.join(" / ");
}

const char* StateName(TDataSetState state)
{
    switch (state) {
    case dsInactive: return "inactive";
    case dsBrowse: return "browse";
    case dsEdit: return "edit";
    case dsInsert: return "insert";
    }
    return "?";
}

} // namespace

class DBGridNewRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Application()->Initialize(); }
    void newRecordWaitsForRequiredColumns_data();
    void newRecordWaitsForRequiredColumns();
};

void DBGridNewRecordTest::newRecordWaitsForRequiredColumns_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("file");       // after the steps
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("row");            // the grid's current row
    QTest::addColumn<QString>("shown");      // columns 2 to 4 of that row

    const QString audi = "Audi|A4|2000|5";
    QTest::newRow("both typed: posted with the second")
        << "ins c2 =VW tab =Golf tab" << audi + " / VW|Golf|<null>|4" << QStringList() << "browse" << 2
        << "VW|Golf|";
    QTest::newRow("the first typed waits, nothing stored")
        << "ins c2 =VW tab" << audi << QStringList() << "insert" << 2 << "VW||";
    QTest::newRow("an optional value first, then both required")
        << "ins c4 =1999 tab c2 =VW tab =Golf enter" << audi + " / VW|Golf|1999|4" << QStringList() << "browse"
        << 2 << "VW|Golf|1999";
    QTest::newRow("left downwards with one empty: refused, kept")
        << "ins c2 =VW tab down" << audi << QStringList{"The field 'Model' cannot contain a Null value."}
        << "insert" << 2 << "VW||";
    QTest::newRow("left by a click on another row: refused, kept")
        << "ins c4 =1999 enter r3" << audi
        << QStringList{"The fields 'Make' and 'Model' cannot contain a Null value."} << "insert" << 2 << "||1999";
    QTest::newRow("refused, then completed")
        << "ins c2 =VW up c3 =Golf enter" << audi + " / VW|Golf|<null>|4"
        << QStringList{"The field 'Model' cannot contain a Null value."} << "browse" << 2 << "VW|Golf|";
    QTest::newRow("the navigator's Post names the empty one")
        << "ins c3 =Golf enter post" << audi << QStringList{"The field 'Make' cannot contain a Null value."}
        << "insert" << 2 << "|Golf|";
    QTest::newRow("Esc drops the waiting record") << "ins c2 =VW tab esc" << audi << QStringList() << "browse" << 2
                                                  << "Audi|A4|2000";
    QTest::newRow("left untouched: dropped without a word") << "ins c2 tab down" << audi << QStringList()
                                                           << "browse" << 2 << "Audi|A4|2000";
    QTest::newRow("a read-only required column: posted at once, refused naming it")
        << "ro:3 ins c2 =VW tab" << audi << QStringList{"The field 'Model' cannot contain a Null value."}
        << "browse" << 2 << "Audi|A4|2000";
    QTest::newRow("refused at once, then Down on the last record")
        << "ro:3 ins c4 =1999 enter down" << audi
        << QStringList{"The fields 'Make' and 'Model' cannot contain a Null value."} << "browse" << 2
        << "Audi|A4|2000";
    QTest::newRow("a hidden required column: posted at once, refused naming it")
        << "hide:3 ins c2 =VW tab" << audi << QStringList{"The field 'Model' cannot contain a Null value."}
        << "browse" << 2 << "Audi|A4|2000";
    QTest::newRow("an edited record posts cell by cell") << "c4 =2010 tab" << "Audi|A4|2010|5" << QStringList()
                                                         << "browse" << 2 << "Audi|A4|2010";
}

void DBGridNewRecordTest::newRecordWaitsForRequiredColumns()
{
    QFETCH(QString, steps);
    QFETCH(QString, file);
    QFETCH(QStringList, messages);
    QFETCH(QString, state);
    QFETCH(int, row);
    QFETCH(QString, shown);
    TMessageCapture capture;
    TGridFixture f(RequiredTable());
    f.Click(2, 2);
    Run(f, steps);
    QCOMPARE(capture.Texts(), messages);
    QCOMPARE(FileRows(f), file);
    QCOMPARE(QString(StateName(f.Table().State())), state);
    QCOMPARE(f.Grid().Row(), row);
    QCOMPARE(QStringList({f.Shown(2, row), f.Shown(3, row), f.Shown(4, row)}).join('|'), shown);
}

QTEST_MAIN(DBGridNewRecordTest)
#include "DBGridNewRecordTest.moc"
