// A table opened with its first records only, the rest read in slices that
// the test itself asks for (so the load is as slow as the test wants, with
// no waiting): every action that needs records not read yet gives what it
// gives after a full read; edits, inserts and deletes while loading reach the
// file once; another program's change during a load of a write-ahead-log
// file does not show; a read error ends the load with the records read so
// far; closing during the load ends it.

#include "ADOTable.h"
#include "DataSource.h"
#include "Exception.h"
#include "SqliteFixture.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kRecords = 50;
constexpr std::size_t kFirstRows = 8;

class TCountingLink : public TDataLink
{
public:
    int loaded = 0, changed = 0;

protected:
    void RecordsLoaded() override { ++loaded; }
    void DataSetChanged() override { ++changed; }
};

class LoadTest : public ::testing::Test
{
protected:
    void MakeFile(const std::string& journalMode)
    {
        ASSERT_TRUE(dir_.isValid());
        path_ = dir_.filePath(QStringLiteral("cars.mdb")).toStdString();
        fixture::MakeDatabase(path_, {
            "PRAGMA journal_mode=" + journalMode,
            "CREATE TABLE Cars (ID INTEGER PRIMARY KEY, Brand VARCHAR(400), Price CURRENCY)",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kRecords) +
                ") INSERT INTO Cars SELECT i, printf('Car %02d ', i) || substr(hex(zeroblob(150)), 1, 300), i * 10 "
                "FROM n",
        });
    }

    // `firstRows` 0: every record at the open.
    std::unique_ptr<TADOTable> Open(std::size_t firstRows)
    {
        auto t = std::make_unique<TADOTable>();
        t->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1")
                                   .arg(QString::fromStdString(path_)));
        t->SetTableName(QStringLiteral("Cars"));
        t->SetFirstReadRows(firstRows);
        t->Open();
        return t;
    }

    std::string Stored(const std::string& sql) const { return fixture::QueryValue(path_, sql); }

    QTemporaryDir dir_;
    std::string path_;
};

std::string Brand(const TDataSet& t)
{
    return t.FieldByName(QStringLiteral("Brand"))->AsString().left(6).toStdString();
}

// What an action leaves visible: the current record, the count, and the
// state.
std::string Outcome(TDataSet& t)
{
    const bool eof = t.Eof();   // before RecordCount reads the rest
    const int count = t.RecordCount();
    return std::to_string(t.RecordIndex()) + " " + (t.RecordIndex() >= 0 ? Brand(t) : "-") + " of " +
           std::to_string(count) + " state " + std::to_string(int(t.State())) + (eof ? " eof" : "");
}

TEST_F(LoadTest, OpensWithTheFirstRecordsAndReadsTheRestInSlices)
{
    MakeFile("delete");
    auto t = Open(kFirstRows);
    TDataSource source;
    source.SetDataSet(t.get());
    TCountingLink link;
    link.SetDataSource(&source);
    EXPECT_TRUE(t->Loading());
    EXPECT_EQ(t->LoadedRecordCount(), int(kFirstRows));
    EXPECT_EQ(Brand(*t), "Car 01");
    // Next and Last stay possible at the end of what was read.
    t->MoveBy(int(kFirstRows) - 1);
    EXPECT_FALSE(t->Eof());
    EXPECT_TRUE(t->Loading());
    const std::uint64_t changes = t->ChangeCount();
    int slices = 0;
    while (!t->LoadSlice(5))
        ++slices;
    EXPECT_GE(slices, (kRecords - int(kFirstRows)) / 5 - 1);
    EXPECT_EQ(link.loaded, slices + 1);
    EXPECT_EQ(link.changed, 0);
    EXPECT_EQ(t->ChangeCount(), changes);   // a slice changes no record
    EXPECT_FALSE(t->Loading());
    EXPECT_FALSE(t->LoadIncomplete());
    EXPECT_EQ(t->LoadedRecordCount(), kRecords);
    EXPECT_TRUE(t->LoadSlice(5));
}

TEST_F(LoadTest, ActionsNeedingUnreadRecordsGiveTheResultOfAFullRead)
{
    struct Action {
        const char* name;
        std::function<void(TADOTable&)> run;
    };
    const Action actions[] = {
        {"RecordCount", [](TADOTable& t) { (void)t.RecordCount(); }},
        {"Last", [](TADOTable& t) { t.Last(); }},
        {"Next at the end read", [](TADOTable& t) { t.MoveBy(int(kFirstRows) - 1); t.Next(); }},
        {"MoveBy past the end read", [](TADOTable& t) { t.MoveBy(30); }},
        {"MoveBy past the last", [](TADOTable& t) { t.MoveBy(1000); }},
        {"Append", [](TADOTable& t) { t.Append(); }},
        {"Refresh", [](TADOTable& t) { t.MoveBy(3); t.Refresh(); }},
        {"unknown bookmark", [](TADOTable& t) { t.GotoBookmark({1 << 20}); }},
        {"First", [](TADOTable& t) { t.MoveBy(5); t.First(); }},
        {"Insert", [](TADOTable& t) { t.MoveBy(2); t.Insert(); }},
    };
    MakeFile("delete");
    for (const Action& action : actions) {
        SCOPED_TRACE(action.name);
        std::string outcomes[2];
        std::string errors[2];
        for (const std::size_t firstRows : {std::size_t(0), kFirstRows}) {
            auto t = Open(firstRows);
            ASSERT_EQ(t->Loading(), firstRows != 0);
            const int i = firstRows == 0 ? 0 : 1;
            try {
                action.run(*t);
            } catch (const EDatabaseError& e) {
                errors[i] = e.Message();
            }
            outcomes[i] = Outcome(*t);
        }
        EXPECT_EQ(outcomes[1], outcomes[0]);
        EXPECT_EQ(errors[1], errors[0]);
    }
}

TEST_F(LoadTest, EditsInsertsAndDeletesWhileLoadingReachTheFileOnce)
{
    for (const char* mode : {"delete", "wal"}) {
        SCOPED_TRACE(mode);
        MakeFile(mode);
        auto t = Open(kFirstRows);
        t->MoveBy(2);
        t->Edit();
        t->FieldByName(QStringLiteral("Brand"))->SetAsString(QStringLiteral("Edited"));
        t->Post();
        ASSERT_FALSE(t->LoadSlice(5));
        t->MoveBy(4);
        t->Delete();
        t->Insert();
        t->FieldByName(QStringLiteral("Brand"))->SetAsString(QStringLiteral("Insert"));
        t->Post();
        const int insertedAt = t->RecordIndex();
        EXPECT_EQ(insertedAt, 6);
        while (!t->LoadSlice(5)) {
        }
        EXPECT_EQ(t->RecordCount(), kRecords);
        t->MoveBy(insertedAt - t->RecordIndex());
        EXPECT_EQ(Brand(*t), "Insert");
        int inserted = 0;
        for (t->First(); ; t->Next()) {
            inserted += Brand(*t) == "Insert";
            if (t->Eof())
                break;
        }
        EXPECT_EQ(inserted, 1);
        EXPECT_EQ(Stored("SELECT Brand FROM Cars WHERE ID = 3"), "Edited");
        EXPECT_EQ(Stored("SELECT count(*) FROM Cars WHERE ID = 7"), "0");
        EXPECT_EQ(Stored("SELECT count(*) FROM Cars WHERE Brand = 'Insert'"), "1");
        EXPECT_EQ(Stored("SELECT count(*) FROM Cars"), std::to_string(kRecords));
        t.reset();
        std::filesystem::remove(path_);
        std::filesystem::remove(path_ + "-wal");
        std::filesystem::remove(path_ + "-shm");
    }
}

TEST_F(LoadTest, AnotherProgramsChangeDuringALoadShowsOnlyInARollbackJournalFile)
{
    for (const char* mode : {"wal", "delete"}) {
        SCOPED_TRACE(mode);
        MakeFile(mode);
        auto t = Open(kFirstRows);
        fixture::Execute(path_, "UPDATE Cars SET Brand = 'Theirs' WHERE ID = 40");
        fixture::Execute(path_, "INSERT INTO Cars (ID, Brand) VALUES (100, 'New one')");
        t->LoadAll();
        t->MoveBy(39);
        const bool wal = std::string(mode) == "wal";
        EXPECT_EQ(Brand(*t), wal ? "Car 40" : "Theirs");
        EXPECT_EQ(t->RecordCount(), wal ? kRecords : kRecords + 1);
        t.reset();
        std::filesystem::remove(path_);
        std::filesystem::remove(path_ + "-wal");
        std::filesystem::remove(path_ + "-shm");
    }
}

// Runs `sql` in the sqlite3 shell on `path`: another program, with locks of
// its own.
bool RunShell(const std::string& path, const QByteArray& sql)
{
    QProcess shell;
    shell.start(QStringLiteral(SQLITE3_SHELL), {QString::fromStdString(path)});
    if (!shell.waitForStarted())
        return false;
    shell.write(sql);
    shell.closeWriteChannel();
    return shell.waitForFinished() && shell.exitStatus() == QProcess::NormalExit && shell.exitCode() == 0;
}

// The load's own connection to a write-ahead-log file must not cost the
// table its locks: another program that opens and closes the file would
// then take itself for the last one, check the log into the file, delete
// it, and later writes of either side would be lost.
TEST_F(LoadTest, AWriteAheadLogLoadKeepsTheLogToEveryProgram)
{
    MakeFile("wal");
    auto t = Open(kFirstRows);
    ASSERT_TRUE(t->Loading());
    ASSERT_TRUE(RunShell(path_, "SELECT count(*) FROM Cars;"));
    EXPECT_TRUE(std::filesystem::exists(path_ + "-wal"));
    t->Edit();
    t->FieldByName(QStringLiteral("Price"))->SetText(QStringLiteral("9999"));
    t->Post();
    ASSERT_TRUE(RunShell(path_, "UPDATE Cars SET Price = 7 WHERE ID = 5;"));
    EXPECT_EQ(Stored("SELECT Price FROM Cars WHERE ID = 1"), "9999");
    t->LoadAll();
    t.reset();
    EXPECT_EQ(Stored("SELECT Price FROM Cars WHERE ID = 1"), "9999");
    EXPECT_EQ(Stored("SELECT Price FROM Cars WHERE ID = 5"), "7");
}

TEST_F(LoadTest, AReadErrorEndsTheLoadWithTheRecordsReadSoFar)
{
    MakeFile("delete");
    auto t = Open(kFirstRows);
    TDataSource source;
    source.SetDataSet(t.get());
    TCountingLink link;
    link.SetDataSource(&source);
    std::filesystem::resize_file(path_, 3 * 4096);
    EXPECT_THROW(t->LoadAll(), EDatabaseError);
    EXPECT_EQ(link.loaded, 1);
    EXPECT_FALSE(t->Loading());
    EXPECT_TRUE(t->LoadIncomplete());
    const int count = t->RecordCount();   // reads nothing more
    EXPECT_GE(count, int(kFirstRows));
    EXPECT_LT(count, kRecords);
    t->Last();
    EXPECT_TRUE(t->Eof());
    EXPECT_EQ(Brand(*t), "Car " + std::to_string(count).insert(0, count < 10 ? "0" : ""));
}

TEST_F(LoadTest, ClosingDuringTheLoadEndsIt)
{
    MakeFile("wal");
    auto t = Open(kFirstRows);
    ASSERT_TRUE(t->Loading());
    // While the read holds its snapshot, a check-point cannot pass it.
    fixture::Execute(path_, "UPDATE Cars SET Price = 1 WHERE ID = 49");
    // (busy | frames in the log | frames copied)
    EXPECT_EQ(fixture::QueryValue(path_, "PRAGMA wal_checkpoint(TRUNCATE)").substr(0, 2), "1|");
    t->Close();
    EXPECT_FALSE(t->Loading());
    EXPECT_TRUE(t->LoadSlice(5));
    // The read's own connection is gone: the check-point passes, and the
    // table opens again.
    EXPECT_EQ(fixture::QueryValue(path_, "PRAGMA wal_checkpoint(TRUNCATE)"), "0|0|0");
    t->Open();
    EXPECT_EQ(t->RecordCount(), kRecords);
}

} // namespace
