// Record moves, check boxes, read-only cells and new records, driven
// through the widget. Every value said to reach the file is read back
// through a connection of its own.

#include "GridFixture.h"

#include "Exception.h"
#include "MessageBox.h"
#include "SqliteFixture.h"

#include <QTest>

using gridtest::CarsTable;
using gridtest::TableWith;
using gridtest::TGridFixture;
using gridtest::ThreeCars;

class DBGridRecordTest : public QObject
{
    Q_OBJECT

private slots:
    void toggles_data();
    void toggles();
    void booleanFlips();
    void booleanTextsShowAndToggleByOneRule_data();
    void booleanTextsShowAndToggleByOneRule();
    void failedToggleIsReportedAndStaysInEdit();
    void readOnlyCells_data();
    void readOnlyCells();
    void newRecordLeftUntouchedIsDropped();
    void newRecordEditedIsPosted();
    void upWhileInserting();
    void downOnTheLastRecordAndPages();
    void smallWheelStepsMoveTheRecord();
};

void DBGridRecordTest::toggles_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("bySpace");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("N, click") << "'N'" << false << "Y" << "N";
    QTest::newRow("y, click") << "'y'" << false << "N" << "Y";
    QTest::newRow("Yes, Space") << "'Yes'" << true << "Y" << "N";
    QTest::newRow("empty, Space") << "''" << true << "Y" << "N";
    QTest::newRow("null, click") << "NULL" << false << "Y" << "N";
}

void DBGridRecordTest::toggles()
{
    QFETCH(QString, stored);
    QFETCH(bool, bySpace);
    QFETCH(QString, first);
    QFETCH(QString, second);
    TGridFixture f(CarsTable({"1, 'Audi', 'Germany', 30000, 'N', 150, ''",
                              "2, 'Fiat', 'Italy', 1, " + stored.toStdString() + ", 70, ''"}));
    for (const QString& expected : {first, second}) {
        if (bySpace) {
            f.Click(2, 3);
            f.Key(Qt::Key_Right);
            f.Key(Qt::Key_Space);
        } else {
            f.Click(3, 3);  // from another row: the row's record first becomes current
        }
        QCOMPARE(f.Table().State(), dsBrowse);
        QCOMPARE(f.FileValue("SELECT Type FROM Cars WHERE ID = 2"), expected.toStdString());
        QCOMPARE(f.Shown(3, 3), expected == "Y" ? QStringLiteral("[x]") : QStringLiteral("[ ]"));
        QCOMPARE(f.FileValue("SELECT Type FROM Cars WHERE ID = 1"), std::string("N"));
        f.Click(1, 2);
    }
}

void DBGridRecordTest::booleanFlips()
{
    TGridFixture f(TableWith("Country TEXT, Price REAL, Sold BOOLEAN", {"'a', 1, 1", "'b', 2, NULL"}));
    QVERIFY(f.Grid().Columns()[3]->FieldName() == "Sold");
    f.Click(3, 2);
    QCOMPARE(f.FileValue("SELECT group_concat(Sold) FROM Cars"), std::string("0"));
    f.Click(3, 3);
    QCOMPARE(f.FileValue("SELECT Sold FROM Cars WHERE Country = 'b'"), std::string("1"));
    QCOMPARE(f.Shown(3, 3), QStringLiteral("[x]"));
}

// A BOOLEAN column written by another program may hold words and numbers
// of every kind: the box shows what a click then takes it for, and the click
// stores the opposite in the form the value had.
void DBGridRecordTest::booleanTextsShowAndToggleByOneRule_data()
{
    QTest::addColumn<QString>("stored");   // SQL literal
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("after");    // quote() of the value after one click
    // (A BOOLEAN column has numeric affinity: SQLite itself keeps '1' as 1.)
    QTest::newRow("'true'") << "'true'" << true << "'false'";
    QTest::newRow("'Y'") << "'Y'" << true << "'N'";
    QTest::newRow("'yes'") << "'yes'" << true << "'no'";
    QTest::newRow("'ON'") << "'ON'" << true << "'OFF'";
    QTest::newRow("'False'") << "'False'" << false << "'True'";
    QTest::newRow("'n'") << "'n'" << false << "'y'";
    QTest::newRow("''") << "''" << false << "1";
    QTest::newRow("'maybe'") << "'maybe'" << false << "1";
    QTest::newRow("1") << "1" << true << "0";
    QTest::newRow("-1") << "-1" << true << "0";
    QTest::newRow("0") << "0" << false << "1";
    QTest::newRow("NULL") << "NULL" << false << "1";
    QTest::newRow("2.5") << "2.5" << true << "0";   // 0.0 in a BOOLEAN (numeric) column is kept as 0
}

void DBGridRecordTest::booleanTextsShowAndToggleByOneRule()
{
    QFETCH(QString, stored);
    QFETCH(bool, ticked);
    QFETCH(QString, after);
    TGridFixture f(TableWith("Country TEXT, Price REAL, Sold BOOLEAN", {"'a', 1, " + stored.toStdString()}));
    QCOMPARE(f.Shown(3, 2), ticked ? QStringLiteral("[x]") : QStringLiteral("[ ]"));
    QCOMPARE(f.Table().FieldByName("Sold")->AsBoolean(), ticked);
    f.Click(3, 2);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(QString::fromStdString(f.FileValue("SELECT quote(Sold) FROM Cars")), after);
    QCOMPARE(f.Shown(3, 2), ticked ? QStringLiteral("[ ]") : QStringLiteral("[x]"));
}

void DBGridRecordTest::failedToggleIsReportedAndStaysInEdit()
{
    TGridFixture f(TableWith("Country TEXT, Price REAL, Type TEXT CHECK (Type <> 'Y')", {"'a', 1, 'N'"}));
    TMessageCapture messages;
    f.Click(3, 2);
    QCOMPARE(messages.Texts().size(), 1);
    QCOMPARE(f.Table().State(), dsEdit);
    QCOMPARE(f.FileValue("SELECT Type FROM Cars"), std::string("N"));
    f.Press(nbCancel);
    QCOMPARE(f.Shown(3, 2), QStringLiteral("[ ]"));
}

void DBGridRecordTest::readOnlyCells_data()
{
    QTest::addColumn<QString>("setUp");
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("field");  // the field the cell shows
    // What a character typed into the cell tells the user when the data
    // keeps it from being changed (empty: the grid's own settings, silent).
    QTest::addColumn<QString>("told");
    QTest::newRow("ReadOnly column (Country)") << "country" << 1 << "Country" << "";
    QTest::newRow("read-only field") << "generated" << 3 << "Total"
                                     << "Field 'Total' cannot be modified. The database computes its value (a "
                                        "generated column).";
    QTest::newRow("auto-increment field") << "autoinc" << 1 << "ID"
                                          << "Field 'ID' cannot be modified. The database numbers its records itself.";
    QTest::newRow("table cannot be modified") << "readonlytable" << 2 << "Price"
                                              << "Cannot modify a read-only dataset";
    QTest::newRow("editing switched off") << "noediting" << 2 << "Price" << "";
    QTest::newRow("ReadOnly check box column") << "readonlytype" << 3 << "Type" << "";
    QTest::newRow("check box, table cannot be modified") << "readonlytable" << 3 << "Type" << "";
    QTest::newRow("check box, editing switched off") << "noediting" << 3 << "Type" << "";
}

void DBGridRecordTest::readOnlyCells()
{
    QFETCH(QString, setUp);
    QFETCH(int, col);
    QFETCH(QString, field);
    QFETCH(QString, told);
    std::vector<std::string> table = ThreeCars();
    if (setUp == "generated")
        table = TableWith("Country TEXT, Price REAL, Total REAL GENERATED ALWAYS AS (Price * 2)", {"'a', 1", "'b', 2"});
    else if (setUp == "autoinc")
        table = TableWith("ID INTEGER PRIMARY KEY, Brand TEXT", {"1, 'a'", "2, 'b'"});
    TGridFixture f(table, false);
    f.Table().forceReadOnly = setUp == "readonlytable";
    if (setUp == "noediting")
        f.Grid().SetOptions(f.Grid().Options() - goEditing);
    if (setUp == "readonlytype")
        f.Grid().Columns()[3]->ReadOnly = true;
    f.Table().Open();
    QCOMPARE(f.Grid().FieldOfColumn(col)->FieldName(), field);
    int asked = 0;
    f.Grid().OnGetEditorType = [&](TObject*, int, int, TEditorType&) { ++asked; };
    const std::string query = "SELECT group_concat(quote(" + field.toStdString() + ")) FROM Cars";
    const std::string before = f.FileValue(query);
    f.Click(col, 3);
    QCOMPARE(f.Table().RecordIndex(), 1);  // moving through the cell moves the record
    TMessageCapture boxes;
    f.Key(Qt::Key_Return);
    f.Type("7");
    f.Key(Qt::Key_Space);
    f.Click(col, 3);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(asked, 0);
    // "7" and the space are attempts to change the value; Enter is not.
    const QStringList expected = told.isEmpty() ? QStringList() : QStringList({told, told});
    QCOMPARE(boxes.Texts(), expected);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.FileValue(query), before);
}

void DBGridRecordTest::newRecordLeftUntouchedIsDropped()
{
    TGridFixture f(ThreeCars());
    f.Click(2, 3);
    f.Press(nbInsert);  // before "Fiat": the new record takes row 3
    QCOMPARE(f.Grid().Row(), 3);
    QCOMPARE(f.Grid().RowCount(), 6);
    f.Click(2, 5);      // the row of "Ford", which moves up once the new record is gone
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Grid().RowCount(), 5);
    QCOMPARE(f.Table().FieldByName("Brand")->AsString(), QStringLiteral("Ford"));
    QCOMPARE(f.Grid().Row(), 4);
    QCOMPARE(f.Count(), std::string("3"));
    // Opening an editor on the new record and leaving it untouched drops it
    // too. (Enter on the untouched new record would drop it at once.)
    f.Press(nbInsert);
    QVERIFY(f.Grid().ShowEditor());
    QVERIFY(f.Grid().EditorMode());
    f.Key(Qt::Key_Return);
    f.Click(1, 2);
    QCOMPARE(f.Grid().RowCount(), 5);
    QCOMPARE(f.Count(), std::string("3"));
}

void DBGridRecordTest::newRecordEditedIsPosted()
{
    TGridFixture f(ThreeCars());
    f.Click(2, 3);
    f.Press(nbInsert);
    f.Type("5");
    f.Key(Qt::Key_Tab);
    QCOMPARE(f.Table().State(), dsBrowse);
    f.Click(1, 2);
    QCOMPARE(f.Grid().RowCount(), 6);
    QCOMPARE(f.Count(), std::string("4"));
    QCOMPARE(f.FileValue("SELECT COUNT(*) FROM Cars WHERE Price = 5"), std::string("1"));
}

void DBGridRecordTest::upWhileInserting()
{
    TGridFixture f(ThreeCars());
    f.Click(2, 3);
    f.Press(nbInsert);
    f.Key(Qt::Key_Up);  // nothing entered: dropped, no move
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Grid().RowCount(), 5);
    QCOMPARE(f.Table().FieldByName("Brand")->AsString(), QStringLiteral("Fiat"));
    QCOMPARE(f.Grid().Row(), 3);

    f.Press(nbInsert);
    f.Type("6");
    f.Key(Qt::Key_Up);  // a value entered: posted, no move
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Grid().RowCount(), 6);
    QCOMPARE(f.Grid().Row(), 3);
    QCOMPARE(f.Shown(2, 3), QStringLiteral("6.00"));
    QCOMPARE(f.FileValue("SELECT COUNT(*) FROM Cars WHERE Price = 6"), std::string("1"));
}

void DBGridRecordTest::downOnTheLastRecordAndPages()
{
    std::vector<std::string> rows;
    for (int i = 1; i <= 60; ++i)
        rows.push_back(std::to_string(i) + ", 'B', 'C', " + std::to_string(i) + ", 'N', 1, ''");
    TGridFixture f(CarsTable(rows));
    const int page = f.Grid().Layout().FullyVisibleRows();
    f.Click(2, 2);
    f.Key(Qt::Key_PageDown);
    QCOMPARE(f.Table().RecordIndex(), page);
    f.Key(Qt::Key_PageUp);
    QCOMPARE(f.Table().RecordIndex(), 0);
    f.Key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(f.Table().RecordIndex(), 59);
    f.Type("9");
    f.Key(Qt::Key_Down);  // ends the edit; there is no record below
    QCOMPARE(f.Table().RecordIndex(), 59);
    QCOMPARE(f.Table().State(), dsBrowse);
    QCOMPARE(f.Grid().RowCount(), 62);
    QCOMPARE(f.Price(60), std::string("9"));
    f.Key(Qt::Key_Down);
    QCOMPARE(f.Table().RecordIndex(), 59);
    QCOMPARE(f.Table().State(), dsBrowse);
}

void DBGridRecordTest::smallWheelStepsMoveTheRecord()
{
    // Regression: a touchpad's deltas below one notch never moved the record.
    TGridFixture f(ThreeCars());
    f.Click(2, 2);
    f.WheelBy(-40);
    f.WheelBy(-40);
    QCOMPARE(f.Table().RecordIndex(), 0);
    f.WheelBy(-40);  // a whole notch down
    QCOMPARE(f.Table().RecordIndex(), 1);
    QCOMPARE(f.Grid().Row(), 3);
    // Part of a notch leaves an open edit alone; the notch ends it and moves.
    f.Type("66");
    f.WheelBy(-60);
    QVERIFY(f.Grid().EditorMode());
    QCOMPARE(f.Table().RecordIndex(), 1);
    f.WheelBy(-60);
    QVERIFY(!f.Grid().EditorMode());
    QCOMPARE(f.Table().RecordIndex(), 2);
    QCOMPARE(f.Price(2), std::string("66"));
    for (int i = 0; i < 4; ++i)
        f.WheelBy(30);
    QCOMPARE(f.Table().RecordIndex(), 1);
}

QTEST_MAIN(DBGridRecordTest)
#include "DBGridRecordTest.moc"
