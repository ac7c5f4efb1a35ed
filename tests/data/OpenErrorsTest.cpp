// Every way opening the table can fail gives one error naming the file and
// the reason, and leaves the table closed.

#include "TableFixture.h"

#include "Exception.h"
#include "FilePermissions.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <fstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The tests take dir_ and path_ from TableTest; RelativeDataSourceFollowsTheCurrentFolder relies
// on a cars.mdb in dir_ holding 3 records.
class OpenErrorsTest : public TableTest {};

// Turns a failed Open into its EDatabaseError message and a successful one into "<opened>", so
// every case compares one string; exceptions of other types pass through.
std::string OpenError(TADOTable& t)
{
    try {
        t.Open();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return "<opened>";
}

} // namespace

TEST_F(OpenErrorsTest, EachBadFileGivesAClearError)
{
    const std::string dir = dir_.path().toStdString();
    // Readable text with no database header, which must be reported as "not a database".
    std::ofstream(dir + "/text.mdb") << "Name;Price\nAudi;30000\n";
    // A zero-length file, whose message must also say "empty".
    std::ofstream(dir + "/empty.mdb");
    QDir(dir_.path()).mkdir(QStringLiteral("folder.mdb"));
    // A real database that lacks a Cars table, so the error must name the table.
    fixture::MakeDatabase(dir + "/other.mdb", {"CREATE TABLE Trucks (ID INTEGER)"});
    // Special files would block a read for ever (a FIFO) or make no sense.
    ASSERT_EQ(::mkfifo((dir + "/fifo.mdb").c_str(), 0644), 0);
    // A device reached through a link, so the regular-file check must look past the link.
    ASSERT_EQ(::symlink("/dev/null", (dir + "/device.mdb").c_str()), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir + "/socket.mdb";
    // sun_path needs room for the terminating null, so the path must be strictly shorter than the
    // array before strcpy.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    // Binding creates the socket's node at socketPath, which is what the open then meets.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case { const char* file; const char* table; std::vector<std::string> mustContain; };
    const Case cases[] = {
        {"missing.mdb", "Cars", {"missing.mdb", "Could not find file"}},
        {"folder.mdb", "Cars", {"folder.mdb", "folder"}},
        {"text.mdb", "Cars", {"text.mdb", "not a database"}},
        {"empty.mdb", "Cars", {"empty.mdb", "not a database", "empty"}},
        {"other.mdb", "Cars", {"other.mdb", "Cars"}},
        {"fifo.mdb", "Cars", {"fifo.mdb", "is not a regular file"}},
        {"device.mdb", "Cars", {"device.mdb", "is not a regular file"}},
        {"socket.mdb", "Cars", {"socket.mdb", "is not a regular file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TADOTable t;
        // The Data Source uses a backslash; the expected messages in FileNameInAnotherLetterCase
        // show it reported as '/'.
        t.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1\\%2")
                                  .arg(dir_.path(), QString::fromLatin1(c.file)));
        t.SetTableName(QString::fromLatin1(c.table));
        const std::string message = OpenError(t);
        for (const std::string& part : c.mustContain)
            EXPECT_NE(message.find(part), std::string::npos) << message;
        // A failed open must leave the table inactive and with no fields.
        EXPECT_FALSE(t.Active());
        EXPECT_EQ(t.FieldCount(), 0);
    }
    ::close(sock);
}

TEST_F(OpenErrorsTest, UnreadableFileNamesTheReason)
{
    QFile::setPermissions(QString::fromStdString(path_), QFileDevice::WriteOwner);
    TObeyFilePermissions obey;
    // Skips the test when the process can still read the file despite the write-only mode, since
    // the error could not be produced.
    if (!obey.Available() || CanRead(path_))
        GTEST_SKIP() << "file permissions cannot stop this process from reading";
    TADOTable t;
    // No Provider part: a Data Source alone is enough to open.
    t.SetConnectionString(QStringLiteral("Data Source=") + QString::fromStdString(path_));
    t.SetTableName(QStringLiteral("Cars"));
    const std::string message = OpenError(t);
    EXPECT_NE(message.find(path_), std::string::npos) << message;
    // "ermission" matches both "Permission" and "permission".
    EXPECT_NE(message.find("ermission"), std::string::npos) << message;
}

TEST_F(OpenErrorsTest, RelativeDataSourceFollowsTheCurrentFolder)
{
    // Saved so the current folder is restored at the end.
    const QString old = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    TADOTable t;
    t.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=.\\cars.mdb;Persist Security Info=False"));
    t.SetTableName(QStringLiteral("Cars"));
    // ".\cars.mdb" is resolved against the current folder, here dir_.
    t.Open();
    EXPECT_EQ(t.RecordCount(), 3);
    t.Close();
    // Reopening after a change of folder resolves the name again, so the first resolution is not
    // kept.
    QDir::setCurrent(QDir::tempPath());
    EXPECT_NE(OpenError(t).find("Could not find file"), std::string::npos);
    QDir::setCurrent(old);
}

// A "CARS.MDB" from a system whose file names ignore letter case: when the
// name given matches no file, the one file of the folder that matches it
// without regard to letter case is opened; with several, the error names
// them all.
TEST_F(OpenErrorsTest, FileNameInAnotherLetterCase)
{
    struct TCase {
        const char* label;
        // Each file's single row holds its own name, which shows which file was read.
        std::vector<std::string> files;   // each a Cars database holding its own name
        std::string opened;               // the file read, or "" when the open fails
        std::string error;
    } const cases[] = {
        {"upper case", {"CARS.MDB"}, "CARS.MDB", ""},
        {"mixed case", {"Cars.Mdb"}, "Cars.Mdb", ""},
        {"exact name wins", {"CARS.MDB", "cars.mdb"}, "cars.mdb", ""},
        {"none", {"trucks.mdb"}, "", "Could not find file '%d/cars.mdb'."},
        {"several", {"CARS.MDB", "Cars.mdb"}, "",
         "Could not find file '%d/cars.mdb'. Several files match its name without regard to letter case: "
         "'CARS.MDB', 'Cars.mdb'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        for (const std::string& name : c.files)
            fixture::MakeDatabase(folder + "/" + name, {"CREATE TABLE Cars (Name TEXT)",
                                                        "INSERT INTO Cars VALUES ('" + name + "')"});
        TADOTable t;
        t.SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1\\cars.mdb")
                                  .arg(dir.path()));
        t.SetTableName(QStringLiteral("Cars"));
        const std::string message = OpenError(t);
        if (c.opened.empty()) {
            std::string expected = c.error;
            // The "%d" holder becomes the folder, e.g. "'/tmp/x/cars.mdb'" for folder "/tmp/x".
            expected.replace(expected.find("%d"), 2, folder);
            EXPECT_EQ(message, expected);
            EXPECT_FALSE(t.Active());
            continue;
        }
        EXPECT_EQ(message, "<opened>");
        EXPECT_EQ(t.FieldByName(QStringLiteral("Name"))->AsString().toStdString(), c.opened);
        // OpenedPath gives the file actually matched, e.g. CARS.MDB, not the name asked for.
        EXPECT_EQ(t.OpenedPath().toStdString(), folder + "/" + c.opened);
        // Posts reach the file that was opened.
        t.Edit();
        t.FieldByName(QStringLiteral("Name"))->SetText(QStringLiteral("edited"));
        t.Post();
        // The edit must land in the matched file, not in a new file under the requested name.
        EXPECT_EQ(fixture::QueryValue(folder + "/" + c.opened, "SELECT Name FROM Cars"), "edited");
    }
}
