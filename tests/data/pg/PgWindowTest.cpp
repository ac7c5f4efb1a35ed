// The server's table through the data layer and the grid, as the window
// uses them: TADOTable opened on a server address, its fields' texts, and a
// paste of 1,000 values through the grid's paste, every value read back
// through a connection of the test's own.

#include "ADOTable.h"
#include "DBDataGrid.h"
#include "DataSource.h"
#include "PgSample.h"
#include "PgTestSupport.h"
#include "MessageBox.h"
#include "Unit1Design.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

#include <csignal>
#include <memory>

// QTEST_MAIN runs each private slot below as one test, in the order declared.
class PgWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void opensTheServerTableThroughItsAddress();
    void fieldsShowAndTakeExactValues();
    void otherTypesRefuseChangesWithTheReason();
    void pasteOfAThousandValuesReachesTheServer();
    void aCellEditTheServerDidNotTakeStaysOpen();
};

namespace {

// Opens "Cars" with the server URI as the database file, while the connection string stays as
// given; the first test checks that OpenedPath is that URI.
void OpenCars(TADOTable& table)
{
    table.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=.\\cars.mdb"));
    table.SetDatabaseFile(QString::fromStdString(pgtest::Uri()));
    table.SetTableName(QStringLiteral("Cars"));
    table.Open();
}

} // namespace

void PgWindowTest::opensTheServerTableThroughItsAddress()
{
    pgtest::TSql sql;
    WritePgCars(sql.Raw());
    TADOTable table;
    // The first read takes 10 rows, so RecordCount is checked only after LoadAll has read the
    // rest.
    table.SetFirstReadRows(10);
    OpenCars(table);
    QVERIFY(table.Active());
    QVERIFY(table.CanModify());
    QCOMPARE(table.OpenedPath(), QString::fromStdString(pgtest::Uri()));
    table.LoadAll();
    QCOMPARE(table.RecordCount(), 43);
    QCOMPARE(table.FieldByName(QStringLiteral("Price"))->DataType(), ftCurrency);
    QCOMPARE(table.FieldByName(QStringLiteral("ID"))->AutoIncrement(), true);
    QCOMPARE(table.FieldByName(QStringLiteral("Brand"))->Size(), 30);
    QCOMPARE(table.FieldByName(QStringLiteral("Brand"))->DisplayText(), QStringLiteral("BMW"));
    QCOMPARE(table.FieldByName(QStringLiteral("Price"))->DisplayText(), QStringLiteral("38950.00"));
}

void PgWindowTest::fieldsShowAndTakeExactValues()
{
    pgtest::TSql sql;
    // numeric(32,12) keeps 20 integer digits and 12 decimals, exactly as many as the inserted
    // value has.
    sql.Exec("DROP TABLE IF EXISTS \"Cars\"; CREATE TABLE \"Cars\" (id integer PRIMARY KEY, "
             "amount numeric(32,12), price money); "
             "INSERT INTO \"Cars\" VALUES (1, '12345678901234567890.123456789012', '1.25')");
    TADOTable table;
    OpenCars(table);
    TField* amount = table.FieldByName(QStringLiteral("amount"));
    QCOMPARE(amount->DataType(), ftFMTBcd);
    QCOMPARE(amount->DisplayText(), QStringLiteral("12345678901234567890.123456789012"));
    table.Edit();
    amount->SetText(QStringLiteral("-98765432109876543210.98765432101"));
    table.Post();
    // Eleven decimals typed are stored padded to the column's twelve, hence the trailing 0.
    QCOMPARE(QString::fromStdString(sql.Value("SELECT amount::text FROM \"Cars\"")),
             QStringLiteral("-98765432109876543210.987654321010"));
    // More decimals than the column keeps: refused, the edit stays open.
    table.Edit();
    // Thirteen decimals against a scale of 12: refused, not rounded.
    amount->SetText(QStringLiteral("1.1234567890123"));
    bool refused = false;
    try {
        table.Post();
    } catch (const EDatabaseError& e) {
        refused = true;
        QVERIFY2(QString::fromStdString(e.Message()).contains(QStringLiteral("has too many decimals")),
                 e.Message().c_str());
    }
    QVERIFY(refused);
    // The refused Post leaves the record in dsEdit, so the typed value is not lost until Cancel
    // drops it.
    QCOMPARE(table.State(), dsEdit);
    table.Cancel();
    // An amount money cannot keep.
    TField* price = table.FieldByName(QStringLiteral("price"));
    table.Edit();
    // Three decimals for money, which keeps two here: Post throws.
    price->SetText(QStringLiteral("2.125"));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, table.Post());
    table.Cancel();
    // The cast through numeric drops money's currency format; 1.25 shows neither refused edit
    // reached the server.
    QCOMPARE(QString::fromStdString(sql.Value("SELECT price::numeric::text FROM \"Cars\"")), QStringLiteral("1.25"));
}

void PgWindowTest::otherTypesRefuseChangesWithTheReason()
{
    pgtest::TSql sql;
    sql.Exec("DROP TABLE IF EXISTS \"Cars\"; CREATE TABLE \"Cars\" (id integer PRIMARY KEY, tags jsonb); "
             "INSERT INTO \"Cars\" VALUES (1, '[\"a\"]')");
    TADOTable table;
    OpenCars(table);
    TField* tags = table.FieldByName(QStringLiteral("tags"));
    QCOMPARE(tags->DisplayText(), QStringLiteral("[\"a\"]"));
    // The field is read-only, so SetText itself throws, with the reason, before any Post.
    QVERIFY(tags->ReadOnly());
    table.Edit();
    try {
        tags->SetText(QStringLiteral("[]"));
        QFAIL("a jsonb field was changed");
    } catch (const EDatabaseError& e) {
        QCOMPARE(QString::fromStdString(e.Message()),
                 QStringLiteral("Field 'tags' cannot be modified. Its type, jsonb, is shown as the server's text "
                                "only; change it with a tool that knows that type."));
    }
    table.Cancel();
}

void PgWindowTest::pasteOfAThousandValuesReachesTheServer()
{
    constexpr int kRecords = 1000;
    pgtest::TSql sql;
    // The sample is written with 1,000 records, one for each pasted line.
    WritePgCars(sql.Raw(), kRecords);
    TADOTable table;
    TDataSource source;
    source.SetDataSet(&table);
    QWidget window;
    window.resize(921, 356);
    auto* grid = new TDBDataGrid(&window);
    // The grid gets the form's own design, as in the window.
    ApplyGridDesign(*grid, Form1Design().grid);
    grid->SetDataSource(&source);
    window.show();
    OpenCars(table);
    QCOMPARE(table.FieldByName(QStringLiteral("Price"))->DisplayText(), QStringLiteral("38950.00"));
    // The first record's Price (column 2, first data row 2), then down.
    QString text;
    QString expected;
    for (int i = 0; i < kRecords; ++i) {
        // Record i gets (1000 + i).(i mod 100, two digits), e.g. i = 5 gives 1005.05 and i = 123
        // gives 1123.23. All values differ, so a value landing on the wrong record shows.
        const QString amount = QStringLiteral("%1.%2").arg(1000 + i).arg(i % 100, 2, 10, QLatin1Char('0'));
        // One value per line, separated by CRLF: one column, one row per line.
        text += amount + QStringLiteral("\r\n");
        expected += (i ? QStringLiteral("|") : QString()) + amount;
    }
    grid->FocusCell(2, 2);
    QGuiApplication::clipboard()->setText(text);
    // The paste fills down from the focused cell, one record per line.
    grid->PasteSelectionFromClipboard();
    // string_agg ordered by ID puts every price into one string, in the order in which `expected`
    // was built with '|'.
    QCOMPARE(QString::fromStdString(
                 sql.Value("SELECT string_agg(\"Price\"::numeric::text, '|' ORDER BY \"ID\") FROM \"Cars\"")),
             expected);
    // The paste changed existing records and added none.
    QCOMPARE(QString::fromStdString(sql.Value("SELECT count(*) FROM \"Cars\"")), QString::number(kRecords));
}

void PgWindowTest::aCellEditTheServerDidNotTakeStaysOpen()
{
    pgtest::TSql sql;
    WritePgCars(sql.Raw());
    TADOTable table;
    // A one-second limit, so a post to the stopped server fails quickly.
    table.SetCommandTimeout(1);
    TDataSource source;
    source.SetDataSet(&table);
    QWidget window;
    window.resize(921, 356);
    auto* grid = new TDBDataGrid(&window);
    ApplyGridDesign(*grid, Form1Design().grid);
    grid->SetDataSource(&source);
    window.show();
    grid->setFocus();
    table.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=.\\cars.mdb"));
    // application_name tags the table's connections, so BackendPids finds them and not the test's
    // own session.
    table.SetDatabaseFile(QString::fromStdString(pgtest::Uri("&application_name=window-stopped")));
    table.SetTableName(QStringLiteral("Cars"));
    table.Open();

    // The server processes stop answering; the user edits the first price.
    const std::vector<int> pids = pgtest::BackendPids("window-stopped");
    QVERIFY(!pids.empty());
    // SIGSTOP freezes those server processes without closing their connections; SIGCONT below
    // resumes them.
    for (int pid : pids)
        ::kill(pid, SIGSTOP);
    // Records the texts of the messages shown from here on.
    TMessageCapture messages;
    grid->FocusCell(2, 2);
    // Typing on the focused cell opens the in-place editor with that character, so the editor
    // holds "7" before "77" is added.
    QTest::keyClicks(grid, QStringLiteral("7"));  // opens the editor
    QVERIFY(grid->EditorMode());
    QTest::keyClicks(grid->InplaceEditor()->Widget(), QStringLiteral("77"));
    // Return posts the edit, which the frozen server lets run into the one-second limit.
    QTest::keyClick(grid->InplaceEditor()->Widget(), Qt::Key_Return);
    // Resumed before the checks, so the test's own queries and the second post get answers.
    for (int pid : pids)
        ::kill(pid, SIGCONT);
    // Exactly one message, the timeout's.
    QCOMPARE(messages.Texts().size(), 1);
    QVERIFY2(messages.Texts().front().contains(QStringLiteral("did not answer within 1 second")),
             qPrintable(messages.Texts().front()));
    // Nothing typed is lost: the editor is open with the text, the record
    // in edit state, the server unchanged.
    QVERIFY(grid->EditorMode());
    QCOMPARE(grid->InplaceEditor()->Text(), QStringLiteral("777"));
    QCOMPARE(table.State(), dsEdit);
    // Still the original price: the post that timed out wrote nothing.
    QCOMPARE(QString::fromStdString(sql.Value("SELECT \"Price\"::numeric::text FROM \"Cars\" WHERE \"ID\" = 1")),
             QStringLiteral("38950.00"));
    // Posted again once the server answers.
    QTest::keyClick(grid->InplaceEditor()->Widget(), Qt::Key_Return);
    // The count staying at 1 shows the second post raised no message, and dsBrowse shows it went
    // through.
    QCOMPARE(messages.Texts().size(), 1);
    QCOMPARE(table.State(), dsBrowse);
    // The typed 777 is read back with two decimals.
    QCOMPARE(QString::fromStdString(sql.Value("SELECT \"Price\"::numeric::text FROM \"Cars\" WHERE \"ID\" = 1")),
             QStringLiteral("777.00"));
}

QTEST_MAIN(PgWindowTest)
#include "PgWindowTest.moc"
