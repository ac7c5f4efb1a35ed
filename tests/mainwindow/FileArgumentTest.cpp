// The window opened on the program's FILE argument: the table "Cars" of that
// file instead of ./cars.mdb, whatever characters the name holds, and
// messages that name the file as it was given.

#include "Application.h"
#include "FormInFolder.h"
#include "MessageBox.h"
#include "SqliteFixture.h"
#include "Unit1.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Sets the FILE argument for the forms a test creates, and clears it after.
struct TFileArgument {
    explicit TFileArgument(const QString& path) { TForm1::SetFileArgument(path); }
    ~TFileArgument() { TForm1::SetFileArgument(QString()); }
};

// Makes `folder` the current directory for the test's lifetime: the
// program never changes its directory, so a relative FILE keeps naming the
// same file from open to the last post.
struct TCurrentFolder {
    explicit TCurrentFolder(const QString& folder) : old(QDir::currentPath()) { QDir::setCurrent(folder); }
    ~TCurrentFolder() { QDir::setCurrent(old); }
    QString old;
};

} // namespace

class FileArgumentTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Application()->Initialize(); }

    // In the folder the window starts in there is a ./cars.mdb with other
    // records: the FILE argument must win over it.
    void opensTheGivenFileInsteadOfCarsMdb_data()
    {
        QTest::addColumn<QString>("name");     // the file, in the folder "data" below the start folder
        QTest::addColumn<bool>("relative");    // given relative to the start folder, or absolute
        QTest::newRow("plain name") << "fleet.mdb" << true;
        QTest::newRow("connection-string characters") << "a;Data Source=b\\c.mdb" << true;
        QTest::newRow("quotes and blanks, absolute") << "\"x\" ;= y .mdb" << false;
    }
    void opensTheGivenFileInsteadOfCarsMdb()
    {
        QFETCH(QString, name);
        QFETCH(bool, relative);
        TMessageCapture messages;
        QTemporaryDir dir;
        fixture::MakeDatabase(dir.filePath(QStringLiteral("cars.mdb")).toStdString(),
                              {"CREATE TABLE Cars (ID INTEGER PRIMARY KEY, Country TEXT, Price CURRENCY, Type TEXT)",
                               "INSERT INTO Cars VALUES (1, 'not this file', 1, 'N')"});
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("data")));
        const QString given = relative ? QStringLiteral("data/") + name : dir.filePath(QStringLiteral("data/") + name);
        fixture::MakeCars(dir.filePath(QStringLiteral("data/") + name).toStdString());

        TFileArgument argument(given);
        TCurrentFolder current(dir.path());
        auto form = CreateIn(dir.path());
        QVERIFY2(messages.Requests().empty(), qPrintable(messages.Texts().join('\n')));
        QVERIFY(form->ADOTable1->Active());
        QCOMPARE(form->ADOTable1->OpenedPath(), given);
        QCOMPARE(form->ADOTable1->RecordCount(), 3);
        QCOMPARE(form->DBDataGrid1->CellContent(1, 2).text, QStringLiteral("Germany"));

        // A posted edit reaches that file, read back through a connection of its own.
        form->ADOTable1->Edit();
        form->ADOTable1->FieldByName(QStringLiteral("Country"))->SetAsString(QStringLiteral("Austria"));
        form->ADOTable1->Post();
        const std::string file = dir.filePath(QStringLiteral("data/") + name).toStdString();
        QCOMPARE(fixture::QueryValue(file, "SELECT Country FROM Cars WHERE ID = 1"), std::string("Austria"));
        QCOMPARE(fixture::QueryValue(dir.filePath(QStringLiteral("cars.mdb")).toStdString(),
                                     "SELECT Country FROM Cars WHERE ID = 1"),
                 std::string("not this file"));
    }

    // A FILE that cannot be opened gives the one message of a failed open,
    // naming the file as it was given, not ./cars.mdb and not a path
    // rewritten from it.
    void failedOpenNamesTheFileAsGiven_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("content");  // empty: no file
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << "no;such=file\\here.mdb" << "" << "Could not find file";
        QTest::newRow("not a database") << "sub/notes;v=1.mdb" << "Brand;Price\n" << "not a database";
    }
    void failedOpenNamesTheFileAsGiven()
    {
        QFETCH(QString, given);
        QFETCH(QString, content);
        QFETCH(QString, reason);
        TMessageCapture messages;
        QTemporaryDir dir;
        fixture::MakeCars(dir.filePath(QStringLiteral("cars.mdb")).toStdString());
        if (!content.isEmpty()) {
            QVERIFY(QDir(dir.path()).mkpath(QFileInfo(given).path()));
            QFile file(dir.filePath(given));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content.toUtf8());
        }
        TFileArgument argument(given);
        auto form = CreateIn(dir.path());
        QCOMPARE(int(messages.Requests().size()), 1);
        const QString text = messages.Requests()[0].text;
        QVERIFY2(text.contains(QLatin1Char('\'') + given + QLatin1Char('\'')), qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
        QVERIFY(!form->ADOTable1->Active());
    }

    // Without a FILE the window opens ./cars.mdb through its stored
    // connection string, as it always did.
    void withoutAFileTheConnectionStringNamesCarsMdb()
    {
        TMessageCapture messages;
        QTemporaryDir dir;
        fixture::MakeCars(dir.filePath(QStringLiteral("cars.mdb")).toStdString());
        auto form = CreateIn(dir.path());
        QVERIFY(messages.Requests().empty());
        QCOMPARE(form->ADOTable1->ConnectionString(),
                 QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=.\\cars.mdb;Persist Security Info=False"));
        QVERIFY(form->ADOTable1->DatabaseFile().isEmpty());
        QCOMPARE(QFileInfo(form->ADOTable1->OpenedPath()).canonicalFilePath(),
                 QFileInfo(dir.filePath(QStringLiteral("cars.mdb"))).canonicalFilePath());
    }
};

QTEST_MAIN(FileArgumentTest)
#include "FileArgumentTest.moc"
