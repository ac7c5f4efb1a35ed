// The messages of a paste and of values the user gives: every message a
// paste meets is shown, in the order it arose; a paste with the table
// closed says so; a text holding a NUL character is refused with its own
// message by Paste and by Ctrl+V into an editor; a message quotes at most
// 200 characters of a value. Values said to reach the file (or not) are
// read back through a connection of their own.

#include "GridFixture.h"

#include "Application.h"
#include "MessageBox.h"
#include "NulCharacter.h"
#include "PasteMessages.h"
#include "SqliteFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

using gridtest::TableWith;
using gridtest::TGridFixture;

namespace {

// Automatic columns 1 ID, 2 Name, 3 Cost, 4 A, 5 B, 6 Code (a text column,
// the one the footer takes the minimum of); three records, Code of the
// first `code`.
std::vector<std::string> SixColumns(const std::string& code)
{
    return TableWith("ID INTEGER PRIMARY KEY, Name TEXT, Cost REAL, A REAL, B REAL, Code TEXT",
                     {"1, 'X', 10, 1, 1, '" + code + "'", "2, 'Y', 20, 2, 2, '5'", "3, 'Z', 30, 3, 3, '6'"});
}

// Column `column` of the file's Cars, in ID order, values joined by '|'.
QString FileColumn(const TGridFixture& f, const std::string& column)
{
    QStringList values;
    for (const std::string& value : fixture::Query(f.Path(), "SELECT " + column + " FROM Cars ORDER BY ID"))
        values << QString::fromStdString(value);
    return values.join(QLatin1Char('|'));
}

void PasteAsTheButton(TGridFixture& f, const QString& text)
{
    QApplication::clipboard()->setText(text);
    Guarded([&] { f.Grid().PasteSelectionFromClipboard(); });
}

const QString kNotAFloat = QStringLiteral("Cell does not contain a float value");

} // namespace

class PasteMessagesTest : public QObject
{
    Q_OBJECT

private slots:
    void everyMessageInTheOrderItArose_data();
    void everyMessageInTheOrderItArose();
    void pasteWithTheTableClosedSaysThereIsNoTable();
    void pastedNulCharacterIsRefused_data();
    void pastedNulCharacterIsRefused();
    void nulCharacterPastedIntoAnEditorIsRefused_data();
    void nulCharacterPastedIntoAnEditorIsRefused();
    void messageQuotesAtMost200CharactersOfAValue();
};

void PasteMessagesTest::everyMessageInTheOrderItArose_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("prices");
    QTest::addColumn<bool>("editing");  // the record left in edit state
    const QString refused = QStringLiteral("'abc' is not a valid floating point value for field 'Cost'");
    const QString twoLines = QStringLiteral("2 lines were not written because the table has no more records.");
    QTest::newRow("lines past the end, then the footer's error")
        << "1.2.3" << "1\n2\n3\n4\n5\n" << QStringList{twoLines, kNotAFloat} << "1.0|2.0|3.0" << false;
    QTest::newRow("a refused value, then the footer's error")
        << "1.2.3" << "1\nabc\n3\n" << QStringList{refused, kNotAFloat} << "1.0|20.0|30.0" << true;
    QTest::newRow("lines past the end alone") << "4" << "1\n2\n3\n4\n5\n" << QStringList{twoLines} << "1.0|2.0|3.0"
                                              << false;
    QTest::newRow("a refused value alone") << "4" << "1\nabc\n3\n" << QStringList{refused} << "1.0|20.0|30.0" << true;
}

void PasteMessagesTest::everyMessageInTheOrderItArose()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(QStringList, messages);
    QFETCH(QString, prices);
    QFETCH(bool, editing);
    TMessageCapture capture;
    TGridFixture f(SixColumns(code.toStdString()));
    Guarded([&] { gridtest::ShowFooter(f.Grid()); });
    capture.Clear();
    f.Click(3, 2);
    PasteAsTheButton(f, text);
    QCOMPARE(capture.Texts(), messages);
    QCOMPARE(FileColumn(f, "Cost * 1.0"), prices);
    QCOMPARE(FileColumn(f, "Code"), code + QStringLiteral("|5|6"));
    QCOMPARE(f.Table().State(), editing ? dsEdit : dsBrowse);
}

void PasteMessagesTest::pasteWithTheTableClosedSaysThereIsNoTable()
{
    TGridFixture f(SixColumns("4"), false);
    f.Grid().FocusCell(3, 2);
    for (const QString& text : {QStringLiteral("7"), QStringLiteral("7\r\n8\r\n")}) {
        TMessageCapture capture;
        PasteAsTheButton(f, text);
        QCOMPARE(capture.Texts(), QStringList{QString::fromLatin1(kNoTableToPasteMessage)});
    }
    QCOMPARE(FileColumn(f, "Cost * 1.0"), QStringLiteral("10.0|20.0|30.0"));
}

void PasteMessagesTest::pastedNulCharacterIsRefused_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");  // the column after the paste
    // Lines 1, a value holding a NUL, 3: the first is written, the paste
    // stops at the second.
    QTest::newRow("number column") << 3 << "Cost" << "1.0|20.0|30.0";
    QTest::newRow("text column") << 2 << "Name" << "1|Y|Z";
}

void PasteMessagesTest::pastedNulCharacterIsRefused()
{
    QFETCH(int, col);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    TGridFixture f(SixColumns("4"));
    f.Click(col, 2);
    TMessageCapture capture;
    PasteAsTheButton(f, QStringLiteral("1\n12") + QChar(0) + QStringLiteral("34\n3\n"));
    QCOMPARE(capture.Texts(), QStringList{QString::fromStdString(NulCharacterMessage(field))});
    QVERIFY(capture.Texts().first().endsWith(QStringLiteral("The value was not written.")));
    const std::string column = field == QLatin1String("Cost") ? "Cost * 1.0" : field.toStdString();
    QCOMPARE(FileColumn(f, column), stored);
    QCOMPARE(f.FileValue("SELECT count(*) FROM Cars WHERE instr(CAST(" + field.toStdString() + " AS BLOB), X'00') > 0"),
             std::string("0"));
    QCOMPARE(f.Table().State(), dsEdit);
}

void PasteMessagesTest::nulCharacterPastedIntoAnEditorIsRefused_data()
{
    QTest::addColumn<int>("col");
    QTest::addColumn<QString>("shown");
    QTest::newRow("number column") << 3 << "10";
    QTest::newRow("text column") << 2 << "X";
}

void PasteMessagesTest::nulCharacterPastedIntoAnEditorIsRefused()
{
    QFETCH(int, col);
    QFETCH(QString, shown);
    TGridFixture f(SixColumns("4"));
    f.Click(col, 2);
    f.Key(Qt::Key_F2);
    QVERIFY(f.Grid().EditorMode());
    TMessageCapture capture;
    f.Paste(QStringLiteral("7") + QChar(0) + QStringLiteral("8"));
    QCOMPARE(capture.Texts(), QStringList{QString::fromLatin1(kNulCharacterPasteMessage)});
    QCOMPARE(f.EditorText(), shown);
    // A text without one pastes as before.
    f.Paste(QStringLiteral("78"));
    QCOMPARE(f.EditorText(), QStringLiteral("78"));
    f.Key(Qt::Key_Return);
    QCOMPARE(capture.Texts().size(), 1);
    QCOMPARE(f.FileValue("SELECT " + std::string(col == 3 ? "Cost * 1.0" : "Name") + " FROM Cars WHERE ID = 1"),
             std::string(col == 3 ? "78.0" : "78"));
}

void PasteMessagesTest::messageQuotesAtMost200CharactersOfAValue()
{
    // A one-line text of a million characters pasted into a number column.
    TGridFixture f(SixColumns("4"));
    f.Click(3, 2);
    TMessageCapture capture;
    PasteAsTheButton(f, QString(1000000, QLatin1Char('9')) + QLatin1Char('x'));
    QCOMPARE(capture.Texts(), QStringList{QLatin1Char('\'') + QString(200, QLatin1Char('9')) + QChar(0x2026) +
                                          QStringLiteral("' is not a valid floating point value for field 'Cost'")});
    QCOMPARE(FileColumn(f, "Cost * 1.0"), QStringLiteral("10.0|20.0|30.0"));
}

QTEST_MAIN(PasteMessagesTest)
#include "PasteMessagesTest.moc"
