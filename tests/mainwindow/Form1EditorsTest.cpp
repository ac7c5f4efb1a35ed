// The window's two editor handlers and what the user meets through them, on
// the samples the program ships: the answer for every position, the kind
// each position gets in both column set-ups and after column drags, the
// digits-only, spin and combo editors at positions 4 to 8, and the stored
// set-up's Price, Country and Type. Every value said to reach "cars.mdb" is
// read back through a connection of its own.

#include "Application.h"
#include "Beep.h"
#include "MessageBox.h"
#include "SampleData.h"
#include "SqliteFixture.h"
#include "Unit1.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// The window opened in a folder holding a sample "cars.mdb", shown and
// active, with every OnGetEditorType logged as "preset>final".
struct TWindow {
    QTemporaryDir dir;
    std::string path;
    std::unique_ptr<TForm1> form;
    QStringList asked;

    explicit TWindow(TCarsVariant variant)
    {
        path = dir.filePath(QStringLiteral("cars.mdb")).toStdString();
        WriteCarsSample(path, variant);
        const QString old = QDir::currentPath();
        QDir::setCurrent(dir.path());
        form = std::make_unique<TForm1>();
        form->DoCreate();
        QDir::setCurrent(old);
        auto handler = form->DBDataGrid1->OnGetEditorType;
        form->DBDataGrid1->OnGetEditorType = [this, handler](TObject* s, int c, int r, TEditorType& kind) {
            const int preset = kind;
            handler(s, c, r, kind);
            asked << QStringLiteral("%1>%2").arg(preset).arg(int(kind));
        };
        form->show();
        QApplication::setActiveWindow(form.get());
        if (!QTest::qWaitForWindowActive(form.get()))
            qWarning("the window did not become active");
        Grid()->setFocus();
    }
    TDBDataGrid* Grid() const { return form->DBDataGrid1; }
    QWidget* KeyTarget() const { return Grid()->EditorMode() ? Grid()->InplaceEditor()->Widget() : Grid(); }
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(KeyTarget(), key, modifiers);
    }
    void Type(const QString& text)
    {
        for (const QChar ch : text)
            QTest::keyClicks(KeyTarget(), QString(ch));
    }
    QString Text() const
    {
        QWidget* widget = Grid()->InplaceEditor()->Widget();
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            return combo->currentText();
        return static_cast<QLineEdit*>(widget)->text();
    }
    // The first record's value of `column`, read through a connection of
    // its own.
    std::string File(const std::string& column) const
    {
        return fixture::QueryValue(path, "SELECT " + column + " FROM Cars ORDER BY rowid LIMIT 1");
    }
};

QString Kinds(const QList<int>& kinds)
{
    QStringList texts;
    for (int kind : kinds)
        texts << QString::number(kind);
    return texts.join(QLatin1Char(','));
}

} // namespace

class Form1EditorsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Application()->Initialize(); }

    void handlersAnswerByPositionAlone();
    void kindOfEveryPosition_data();
    void kindOfEveryPosition();
    void numericSampleAsTheUserEditsIt();
    void comboOpenedTenTimesHoldsTheSixCountries();
    void storedSetUpEditsPriceAsAPositiveFloat();
};

void Form1EditorsTest::handlersAnswerByPositionAlone()
{
    TWindow w(TCarsVariant::Empty);
    // Every position from 0 to 10, with two different presets and two rows:
    // 3 to 5 digits only, 6 spin, 8 combo, the rest as it came.
    const QList<int> expected = {-1, -1, -1, 12, 12, 12, 1, -1, 2, -1, -1};
    for (TEditorType preset : {edNormal, edPositiveFloat}) {
        for (int row : {2, 7}) {
            QList<int> got;
            QList<int> want;
            for (int col = 0; col <= 10; ++col) {
                TEditorType kind = preset;
                w.form->DBDataGrid1GetEditorType(w.Grid(), col, row, kind);
                got << int(kind);
                want << (expected[col] < 0 ? int(preset) : expected[col]);
            }
            QCOMPARE(Kinds(got), Kinds(want));
        }
    }
    // The list is rebuilt from nothing at position 8 only.
    QStringList& items = w.Grid()->EditCombo()->Items;
    items = QStringList{"left over"};
    for (int col : {0, 2, 6, 7, 9})
        w.form->DBDataGrid1GetEditorProp(w.Grid(), col, 2, nullptr);
    QCOMPARE(items, QStringList{"left over"});
    const QStringList six = {"Germany", "France", "USA", "Japan", "Italy", "United Kingdom"};
    w.form->DBDataGrid1GetEditorProp(w.Grid(), 8, 2, nullptr);
    QCOMPARE(items, six);
    w.form->DBDataGrid1GetEditorProp(w.Grid(), 8, 5, nullptr);
    QCOMPARE(items, six);
}

void Form1EditorsTest::kindOfEveryPosition_data()
{
    QTest::addColumn<bool>("numeric");
    QTest::addColumn<int>("dragFrom");
    QTest::addColumn<int>("dragTo");
    QTest::addColumn<QStringList>("kinds");  // positions 0 to 9: "preset>final", "-" no event
    // The stored set-up: indicator, Country (read-only), Price, Type (check
    // boxes); nothing from position 4 on.
    QTest::newRow("stored set-up") << false << 0 << 0
                                   << QStringList{"-", "-", "40>40", "-", "-", "-", "-", "-", "-", "-"};
    // One column per field: 1 Country, 2 Price, 3 ID (auto-increment),
    // 4 HorsePower, 5 Cylinders, 6 Year, 7 Brand, 8 Model, 9 Notes. The
    // columns added after Price copy its edPositiveFloat.
    QTest::newRow("numeric sample")
        << true << 0 << 0 << QStringList{"-", "-", "40>40", "-", "40>12", "40>12", "40>1", "40>40", "40>2", "40>40"};
    // The rule follows the position: Price dragged to 6 is spun, Year at 5
    // takes digits only.
    QTest::newRow("numeric, Price dragged to 6")
        << true << 2 << 6 << QStringList{"-", "-", "-", "40>12", "40>12", "40>12", "40>1", "40>40", "40>2", "40>40"};
    // Country dragged to 4 stays without an editor.
    QTest::newRow("numeric, Country dragged to 4")
        << true << 1 << 4 << QStringList{"-", "40>40", "-", "40>12", "-", "40>12", "40>1", "40>40", "40>2", "40>40"};
    QTest::newRow("stored, Price dragged to 3")
        << false << 2 << 3 << QStringList{"-", "-", "-", "40>12", "-", "-", "-", "-", "-", "-"};
}

void Form1EditorsTest::kindOfEveryPosition()
{
    QFETCH(bool, numeric);
    QFETCH(int, dragFrom);
    QFETCH(int, dragTo);
    QFETCH(QStringList, kinds);
    TMessageCapture messages;
    TWindow w(numeric ? TCarsVariant::Numeric : TCarsVariant::Standard);
    if (dragFrom != dragTo)
        w.Grid()->MoveColumn(dragFrom, dragTo);
    QStringList got;
    for (int col = 0; col <= 9; ++col) {
        w.asked.clear();
        if (col >= 1 && col < w.Grid()->ColCount()) {
            w.Grid()->FocusCell(col, 2);
            w.Key(Qt::Key_Return);
            QCOMPARE(w.Grid()->EditorMode(), !w.asked.isEmpty());
            w.Key(Qt::Key_Escape);
        }
        got << (w.asked.isEmpty() ? QStringLiteral("-") : w.asked.join(QLatin1Char(' ')));
    }
    QCOMPARE(got, kinds);
    QVERIFY(messages.Requests().empty());
}

void Form1EditorsTest::numericSampleAsTheUserEditsIt()
{
    TMessageCapture messages;
    TWindow w(TCarsVariant::Numeric);
    TDBDataGrid* grid = w.Grid();

    // Position 3 is the auto-increment ID: no editor, and a typed
    // character is told why.
    grid->FocusCell(3, 2);
    {
        TMessageCapture told;
        w.Key(Qt::Key_Return);
        w.Type(QStringLiteral("5"));
        QVERIFY(!grid->EditorMode());
        QCOMPARE(told.Texts(),
                 QStringList{QStringLiteral("Field 'ID' cannot be modified. The database numbers its records itself.")});
    }

    // Position 4: digits only, a beep for a letter.
    grid->FocusCell(4, 2);
    const int beeps = BeepCount();
    w.Type(QStringLiteral("a"));
    QCOMPARE(BeepCount(), beeps + 1);
    QVERIFY(grid->EditorMode());
    w.Type(QStringLiteral("2x51"));
    QCOMPARE(BeepCount(), beeps + 2);
    QCOMPARE(w.Text(), QStringLiteral("251"));
    w.Key(Qt::Key_Tab);
    QCOMPARE(w.File("HorsePower"), std::string("251"));

    // Position 6: the spin editor; Up adds 1, the value is stored on leaving.
    const std::string year = w.File("Year");
    grid->FocusCell(6, 2);
    w.Key(Qt::Key_Return);
    QVERIFY(dynamic_cast<TSpinInplaceEditor*>(grid->InplaceEditor()));
    w.Key(Qt::Key_Up);
    QCOMPARE(w.Text().toStdString(), std::to_string(std::stoi(year) + 1));
    QCOMPARE(grid->Row(), 2);
    w.Key(Qt::Key_Tab);
    QCOMPARE(w.File("Year"), std::to_string(std::stoi(year) + 1));
    QCOMPARE(grid->Col(), 7);

    // Position 8: the combo with the six countries, and any text besides.
    grid->FocusCell(8, 2);
    w.Type(QStringLiteral("Spain"));
    auto* combo = qobject_cast<QComboBox*>(grid->InplaceEditor()->Widget());
    QVERIFY(combo);
    QCOMPARE(combo->count(), 6);
    QCOMPARE(combo->itemText(5), QStringLiteral("United Kingdom"));
    QCOMPARE(w.Text(), QStringLiteral("Spain"));
    w.Key(Qt::Key_Return);
    QVERIFY(!grid->EditorMode());
    QCOMPARE(w.File("Model"), std::string("Spain"));

    // Price dragged to 6 is spun; 12.5 opens as 12 and, untouched, stays
    // 12.5 in the file; stepped, the whole number is written.
    fixture::Execute(w.path, "UPDATE Cars SET Price = 12.5 WHERE rowid = (SELECT min(rowid) FROM Cars)");
    w.form->ADOTable1->Refresh();
    grid->MoveColumn(2, 6);
    grid->FocusCell(6, 2);
    w.Key(Qt::Key_Return);
    QCOMPARE(w.Text(), QStringLiteral("12"));
    w.Key(Qt::Key_Return);
    QCOMPARE(w.File("Price"), std::string("12.5"));
    w.Key(Qt::Key_Return);
    w.Key(Qt::Key_Up);
    w.Key(Qt::Key_Return);
    QCOMPARE(w.File("Price"), std::string("13"));  // currency keeps whole amounts as integers
    QVERIFY(messages.Requests().empty());
}

void Form1EditorsTest::comboOpenedTenTimesHoldsTheSixCountries()
{
    TWindow w(TCarsVariant::Numeric);
    const std::string model = w.File("Model");
    const QStringList six = {"Germany", "France", "USA", "Japan", "Italy", "United Kingdom"};
    for (int i = 0; i < 10; ++i) {
        w.Grid()->FocusCell(8, 2 + i % 3);
        w.Key(Qt::Key_Return);
        auto* combo = qobject_cast<QComboBox*>(w.Grid()->InplaceEditor()->Widget());
        QVERIFY(combo);
        QStringList shown;
        for (int k = 0; k < combo->count(); ++k)
            shown << combo->itemText(k);
        QCOMPARE(shown, six);
        w.Type(QStringLiteral("Narnia"));
        w.Key(Qt::Key_Escape);  // writes nothing
        QVERIFY(!w.Grid()->EditorMode());
    }
    QCOMPARE(w.File("Model"), model);
    QCOMPARE(w.form->ADOTable1->State(), dsBrowse);
}

void Form1EditorsTest::storedSetUpEditsPriceAsAPositiveFloat()
{
    TWindow w(TCarsVariant::Standard);
    TDBDataGrid* grid = w.Grid();
    grid->FocusCell(2, 2);
    const int beeps = BeepCount();
    w.Type(QStringLiteral("-1a2.5"));
    QCOMPARE(w.Text(), QStringLiteral("12.5"));
    QCOMPARE(BeepCount(), beeps);  // dropped silently
    w.Key(Qt::Key_Return);
    QCOMPARE(w.File("Price"), std::string("12.5"));
    // Country and Type never open an editor, whatever the handler answers.
    for (int col : {1, 3}) {
        w.asked.clear();
        grid->FocusCell(col, 2);
        w.Key(Qt::Key_Return);
        w.Type(QStringLiteral("7"));
        QVERIFY(!grid->EditorMode());
        QVERIFY(w.asked.isEmpty());
    }
}

QTEST_MAIN(Form1EditorsTest)
#include "Form1EditorsTest.moc"
