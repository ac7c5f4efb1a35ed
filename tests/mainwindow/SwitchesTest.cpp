// The window's five switches, clicked as a user clicks them: each box
// drives its grid setting, AdvanceInsert sets the advance direction, and
// "Allow Editing" unticked during an edit keeps the value and blocks
// further edits until it is ticked again. Values are read back from the
// file through a connection of its own.

#include "Application.h"
#include "MessageBox.h"
#include "SqliteFixture.h"
#include "Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The window over the three cars of fixture::MakeCars, shown and active,
// as the program creates it at start.
struct TWindow {
    QTemporaryDir dir;
    std::string path;
    std::unique_ptr<TForm1> form;

    TWindow()
    {
        path = dir.filePath(QStringLiteral("cars.mdb")).toStdString();
        fixture::MakeCars(path);
        const QString old = QDir::currentPath();
        QDir::setCurrent(dir.path());
        form = std::make_unique<TForm1>();
        form->DoCreate();
        QDir::setCurrent(old);
        form->show();
        QApplication::setActiveWindow(form.get());
    }
    TDBDataGrid& Grid() const { return *form->DBDataGrid1; }
    std::string Value(const std::string& sql) const { return fixture::QueryValue(path, sql); }
    void ClickCell(int col, int row) const
    {
        const QRect rect = Grid().CellRect(col, row);
        QTest::mouseClick(Grid().viewport(), Qt::LeftButton, Qt::NoModifier, rect.topLeft() + QPoint(rect.width() - 5, 5));
    }
    // Keys go where the user's go: to the focused widget.
    void Key(Qt::Key key) const { QTest::keyClick(QApplication::focusWidget(), key); }
    void Type(const QString& text) const
    {
        // One by one: the first character opens the editor, which takes the rest.
        for (const QChar ch : text)
            QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    }
};

} // namespace

class SwitchesTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Application()->Initialize(); }

    void startsWithTheBoxesAndTheGridAgreeing();
    void eachBoxDrivesItsSetting_data();
    void eachBoxDrivesItsSetting();
    void advanceInsertSetsTheDirection();
    void allowEditingOffDuringAnEdit();
};

void SwitchesTest::startsWithTheBoxesAndTheGridAgreeing()
{
    TMessageCapture messages;
    TWindow w;
    TNavigation& n = w.Grid().Navigation();
    QVERIFY(w.form->CheckBox3->Checked());
    QVERIFY(w.Grid().Options().Contains(goEditing));
    for (TCheckBox* box : {w.form->CheckBox1, w.form->CheckBox2, w.form->CheckBox4, w.form->CheckBox5})
        QVERIFY2(!box->Checked(), qPrintable(box->Name()));
    QVERIFY(!n.AdvanceOnEnter && !n.AdvanceInsert() && !n.AllowInsertRow && !n.AllowDeleteRow);
    QVERIFY(n.AdvanceAutoEdit && n.AdvanceOnEnterLoop && n.AdvanceSkipReadOnlyCells);
    QCOMPARE(n.AdvanceDirection, adLeftRight);
    QCOMPARE(n.InsertPosition, pInsertBefore);
    QVERIFY(messages.Texts().isEmpty());
}

void SwitchesTest::eachBoxDrivesItsSetting_data()
{
    QTest::addColumn<QString>("box");
    QTest::newRow("Allow Editing") << "CheckBox3";
    QTest::newRow("AdvanceOnEnter") << "CheckBox1";
    QTest::newRow("AdvanceInsert") << "CheckBox2";
    QTest::newRow("AllowInsertRow") << "CheckBox4";
    QTest::newRow("AllowDeleteRow") << "CheckBox5";
}

void SwitchesTest::eachBoxDrivesItsSetting()
{
    QFETCH(QString, box);
    TWindow w;
    TDBDataGrid& grid = w.Grid();
    const std::map<QString, std::function<bool()>> settings = {
        {"CheckBox3", [&] { return grid.Options().Contains(goEditing); }},
        {"CheckBox1", [&] { return grid.Navigation().AdvanceOnEnter; }},
        {"CheckBox2", [&] { return grid.Navigation().AdvanceInsert(); }},
        {"CheckBox4", [&] { return grid.Navigation().AllowInsertRow; }},
        {"CheckBox5", [&] { return grid.Navigation().AllowDeleteRow; }},
    };
    auto* control = w.form->findChild<TCheckBox*>(box);
    QVERIFY(control);
    const TGridOptions others = grid.Options() - goEditing;
    const bool start = control->Checked();
    for (int click = 1; click <= 2; ++click) {
        QTest::mouseClick(control, Qt::LeftButton);
        const bool expected = click == 1 ? !start : start;
        QCOMPARE(control->Checked(), expected);
        QCOMPARE(settings.at(box)(), expected);
        QCOMPARE(grid.Options() - goEditing, others);  // no other option moves
    }
    // The Space key toggles too.
    control->setFocus();
    QTest::keyClick(control, Qt::Key_Space);
    QCOMPARE(settings.at(box)(), !start);
}

void SwitchesTest::advanceInsertSetsTheDirection()
{
    TWindow w;
    TNavigation& n = w.Grid().Navigation();
    n.AdvanceDirection = adTopBottom;
    QTest::mouseClick(w.form->CheckBox2, Qt::LeftButton);  // on: the grid sets adLeftRight
    QVERIFY(n.AdvanceInsert());
    QCOMPARE(n.AdvanceDirection, adLeftRight);
    n.AdvanceDirection = adTopBottom;
    n.SetAdvanceInsert(true);  // the same value: nothing happens
    QCOMPARE(n.AdvanceDirection, adTopBottom);
    QTest::mouseClick(w.form->CheckBox2, Qt::LeftButton);  // off: the direction stays
    QVERIFY(!n.AdvanceInsert());
    QCOMPARE(n.AdvanceDirection, adTopBottom);
}

void SwitchesTest::allowEditingOffDuringAnEdit()
{
    TMessageCapture messages;
    TWindow w;
    QVERIFY(QTest::qWaitForWindowActive(w.form.get()));
    const std::string types = "SELECT group_concat(Type, '') FROM Cars";
    w.ClickCell(2, 3);  // Price of Fiat
    w.Type("55");
    QVERIFY(w.Grid().EditorMode());
    QTest::mouseClick(w.form->CheckBox3, Qt::LeftButton);
    // The box took the focus: the edit ended with its value posted.
    QVERIFY(!w.Grid().EditorMode());
    QVERIFY(!w.Grid().Options().Contains(goEditing));
    QCOMPARE(w.Value("SELECT Price FROM Cars WHERE ID = 2"), std::string("55"));
    QCOMPARE(w.form->ADOTable1->State(), dsBrowse);

    // Nothing can be edited now: typing, Enter, Space and clicks on a box.
    const std::string before = w.Value("SELECT group_concat(Price || Type, ',') FROM Cars");
    w.ClickCell(2, 2);
    w.Type("7");
    w.Key(Qt::Key_Return);
    w.ClickCell(3, 2);
    w.Key(Qt::Key_Space);
    QVERIFY(!w.Grid().EditorMode());
    QCOMPARE(w.form->ADOTable1->State(), dsBrowse);
    QCOMPARE(w.Value("SELECT group_concat(Price || Type, ',') FROM Cars"), before);
    // Moving, Copy and the navigator still work; Paste writes nothing.
    w.Key(Qt::Key_Down);
    QCOMPARE(w.form->ADOTable1->RecordIndex(), 1);
    w.Key(Qt::Key_Left);
    QTest::mouseClick(w.form->Button1, Qt::LeftButton);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("55.00"));
    QApplication::clipboard()->setText(QStringLiteral("123"));
    QTest::mouseClick(w.form->Button2, Qt::LeftButton);
    QCOMPARE(w.Value("SELECT group_concat(Price || Type, ',') FROM Cars"), before);
    QTest::mouseClick(w.form->DBNavigator1->Button(nbNext), Qt::LeftButton);
    QCOMPARE(w.form->ADOTable1->RecordIndex(), 2);

    // Ticked again: editing works again.
    QTest::mouseClick(w.form->CheckBox3, Qt::LeftButton);
    QVERIFY(w.Grid().Options().Contains(goEditing));
    w.ClickCell(2, 4);
    w.Type("66");
    w.Key(Qt::Key_Return);
    QCOMPARE(w.Value("SELECT Price FROM Cars WHERE ID = 3"), std::string("66"));
    w.ClickCell(3, 2);
    QCOMPARE(w.Value("SELECT Type FROM Cars WHERE ID = 1"), std::string("N"));
    QVERIFY(messages.Texts().isEmpty());
}

QTEST_MAIN(SwitchesTest)
#include "SwitchesTest.moc"
