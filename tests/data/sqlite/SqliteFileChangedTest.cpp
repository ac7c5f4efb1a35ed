// A file that another program rewrites in place while the engine has it
// open: a backup copied over it with cp (same inode, and here the same
// change counter, so SQLite's own check of the file header passes), another
// database written over it, a table dropped; and a folder that stops being
// writable. Each later read or write must see what the file holds now.

#include "SqliteStorage.h"
#include "SqliteTestSupport.h"

#include "Exception.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

namespace {

const char* const kCars = "CREATE TABLE Cars (ID INTEGER PRIMARY KEY, Brand TEXT, Price INTEGER);"
                          "INSERT INTO Cars VALUES (1, 'Audi', 100), (2, 'Fiat', 200), (3, 'Ford', 300),"
                          "(4, 'Opel', 400), (5, 'Seat', 500), (6, 'Saab', 600);";

// Waits until a write to `path` would give it a newer modification and
// change time than it has now: the file system stamps files from a clock
// that moves in steps of a few milliseconds. This is no time limit; it only
// makes sure that what the test writes can be told from what came before.
void WaitForTheFileClock(const std::string& path)
{
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    const auto later = [](const timespec& a, const timespec& b) {
        return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
    };
    for (;;) {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (later(now, info.st_mtim) && later(now, info.st_ctim))
            return;
        ::usleep(1000);
    }
}

// Runs the shell command `command`; the test fails when it does.
void Shell(const std::string& command)
{
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Every row read, as TOtherConnection::Dump shows rows.
std::vector<std::string> Shown(const TRowStore& rows)
{
    std::vector<std::string> out;
    for (std::size_t r = 0; r < rows.RowCount(); ++r) {
        std::string line;
        for (const TValue& value : rows.GetRow(r)) {
            if (!line.empty())
                line += '|';
            switch (value.Kind()) {
            case TValueKind::Integer: line += std::to_string(value.AsInteger()); break;
            case TValueKind::Text: line += "'" + std::string(value.AsBytes()) + "'"; break;
            case TValueKind::Null: line += "NULL"; break;
            default: line += "?"; break;
            }
        }
        out.push_back(line);
    }
    return out;
}

std::vector<TValue> Row(std::int64_t id, const char* brand, std::int64_t price)
{
    return {TValue::Integer(id), TValue::Text(brand), TValue::Integer(price)};
}

// The file "cars.mdb" and its backup "backup.mdb". The backup holds three
// other prices (rows 2, 4 and 5). Each file took one transaction after the
// copy, so both carry the same change counter and the same size: SQLite
// cannot tell one from the other by the file header.
struct TRestore {
    TTempDir dir;
    std::string path = dir.File("cars.mdb");
    std::string backup = dir.File("backup.mdb");

    explicit TRestore(const std::string& mode)
    {
        TOtherConnection(path).Exec("PRAGMA journal_mode=" + mode + ";" + kCars);
        Shell("cp '" + path + "' '" + backup + "'");
        TOtherConnection(backup).Exec("UPDATE Cars SET Price = Price + 1 WHERE ID IN (2, 4, 5)");
        TOtherConnection(path).Exec("UPDATE Cars SET Price = Price WHERE ID = 1");
    }
    // Copies the backup over the open file, keeping the file's inode.
    void CopyBackOver()
    {
        WaitForTheFileClock(path);
        Shell("cp '" + backup + "' '" + path + "'");
    }
    std::vector<std::string> Restored() const
    {
        return {"1|'Audi'|100", "2|'Fiat'|201", "3|'Ford'|300", "4|'Opel'|401", "5|'Seat'|501", "6|'Saab'|600"};
    }
};

// The engine read the file; then the backup is copied over it. The next
// post, refresh or slice of a load meets what the file holds now: the
// restored prices stay, a record the backup changed is a conflict, and the
// rows read are the restored ones.
TEST(SqliteFileChanged, BackupCopiedOverTheOpenFileIsNeverUndone)
{
    struct TCase {
        const char* label;
        // What the engine does after the copy; returns the rows it read, if any.
        std::function<std::vector<std::string>(TStorageEngine&, TRowStore&)> act;
        bool conflict;                        // the write is refused as a conflict
        std::vector<std::string> stored;      // the file afterwards, read by another connection
        std::vector<std::string> read;        // what the engine read (reads only)
    };
    const std::vector<std::string> restored = TRestore("delete").Restored();
    const TCase cases[] = {
        {"post a record the backup left alone",
         [](TStorageEngine& e, TRowStore&) {
             e.Update(1, Row(1, "Audi", 100), Row(1, "Audi A4", 100));
             return std::vector<std::string>{};
         },
         false,
         {"1|'Audi A4'|100", "2|'Fiat'|201", "3|'Ford'|300", "4|'Opel'|401", "5|'Seat'|501", "6|'Saab'|600"},
         {}},
        {"post a record the backup restored",
         [](TStorageEngine& e, TRowStore&) {
             e.Update(2, Row(2, "Fiat", 200), Row(2, "Fiat", 250));
             return std::vector<std::string>{};
         },
         true, restored, {}},
        {"insert a record",
         [](TStorageEngine& e, TRowStore&) {
             std::int64_t key = 0;
             e.Insert({TValue(), TValue::Text("Mini"), TValue::Integer(700)}, key);
             return std::vector<std::string>{};
         },
         false,
         {"1|'Audi'|100", "2|'Fiat'|201", "3|'Ford'|300", "4|'Opel'|401", "5|'Seat'|501", "6|'Saab'|600",
          "7|'Mini'|700"},
         {}},
        {"delete a record the backup restored",
         [](TStorageEngine& e, TRowStore&) {
             e.Delete(4, Row(4, "Opel", 400));
             return std::vector<std::string>{};
         },
         true, restored, {}},
        {"refresh",
         [](TStorageEngine& e, TRowStore& rows) {
             e.ReadAll(rows);
             return Shown(rows);
         },
         false, restored, restored},
        {"next slice of a load",
         [](TStorageEngine& e, TRowStore& rows) {
             while (!e.ReadSlice(rows, 1)) {
             }
             return Shown(rows);
         },
         false, restored,
         // rows 1 and 2 were read before the copy
         {"1|'Audi'|100", "2|'Fiat'|200", "3|'Ford'|300", "4|'Opel'|401", "5|'Seat'|501", "6|'Saab'|600"}},
    };
    for (const char* mode : {"delete", "wal"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(mode) + ": " + c.label);
            TRestore files(mode);
            auto engine = OpenSqliteStorage(files.path);
            engine->OpenTable("Cars");
            TRowStore rows;
            engine->ReadAll(rows);
            engine->BeginRead(rows);
            ASSERT_FALSE(engine->ReadSlice(rows, 2));
            ASSERT_EQ(rows.RowCount(), 2u);
            if (std::string(c.label) != "next slice of a load")
                engine->EndRead();

            files.CopyBackOver();
            std::vector<std::string> read;
            try {
                read = c.act(*engine, rows);
                EXPECT_FALSE(c.conflict) << "the write went through";
            } catch (const EUpdateConflict& error) {
                EXPECT_TRUE(c.conflict) << error.Message();
                EXPECT_EQ(error.Message(), kRowConflictMessage);
            }
            EXPECT_EQ(read, c.read);
            EXPECT_EQ(TOtherConnection(files.path).Dump("Cars"), c.stored);
            EXPECT_EQ(TOtherConnection(files.path).Text("PRAGMA integrity_check"), "ok");
        }
    }
}

// What another program did to the open file, and the text every write
// (and, where nothing can be read either, every refresh) gives: the table
// is gone, the table has other fields, the folder cannot be written. The
// file is left as the other program left it.
TEST(SqliteFileChanged, TextsSayWhatHappened)
{
    struct TCase {
        const char* label;
        std::function<void(const std::string& path, const std::string& other)> act;
        std::string text;      // "%p" stands for the path, "%f" for its folder
        bool readsFail;        // a refresh fails with the same text
        bool needsPermissions; // the folder must stop the writes of this process
        const char* left;      // the table of the file that must be left as it is
    } const cases[] = {
        {"table dropped by another program",
         [](const std::string& path, const std::string&) { TOtherConnection(path).Exec("DROP TABLE Cars"); },
         "The table 'Cars' is no longer in the file '%p': another program removed it, or wrote another database "
         "over the file, after it was opened. Nothing was written.",
         true, false, "sqlite_master"},
        {"another database written over the file",
         [](const std::string& path, const std::string& other) {
             TOtherConnection(other).Exec("CREATE TABLE Boats (ID INTEGER PRIMARY KEY, Name TEXT, Length INTEGER);"
                                          "INSERT INTO Boats VALUES (1, 'Ark', 300), (2, 'Kon-Tiki', 14);");
             WaitForTheFileClock(path);
             Shell("cat '" + other + "' > '" + path + "'");
         },
         "The table 'Cars' is no longer in the file '%p': another program removed it, or wrote another database "
         "over the file, after it was opened. Nothing was written.",
         true, false, "Boats"},
        {"table with other fields written over the file",
         [](const std::string& path, const std::string& other) {
             TOtherConnection(other).Exec("CREATE TABLE Cars (ID INTEGER PRIMARY KEY, Brand TEXT, Price TEXT);"
                                          "INSERT INTO Cars VALUES (1, 'Audi', 'cheap');");
             WaitForTheFileClock(path);
             Shell("cat '" + other + "' > '" + path + "'");
         },
         "The table 'Cars' in the file '%p' no longer has the fields it had when it was opened: another program "
         "changed it, or wrote another database over the file. Nothing was written.",
         true, false, "Cars"},
        {"folder made read-only",
         [](const std::string& path, const std::string&) {
             ASSERT_EQ(::chmod(std::filesystem::path(path).parent_path().c_str(), 0555), 0);
         },
         "The change could not be written to '%p' because its folder '%f' cannot be written: each change needs a "
         "journal file there for a moment.",
         false, true, "Cars"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TTempDir dir;
        const std::string folder = dir.File("cars");
        std::filesystem::create_directory(folder);
        const std::string path = folder + "/cars.mdb";
        const std::string other = dir.File("other.mdb");
        TOtherConnection(path).Exec(kCars);
        auto engine = OpenSqliteStorage(path);
        engine->OpenTable("Cars");
        TRowStore rows;
        engine->ReadAll(rows);
        c.act(path, other);
        const std::vector<std::string> left = TOtherConnection(path).Dump(c.left);

        std::string expected = c.text;
        expected.replace(expected.find("%p"), 2, path);
        if (const auto f = expected.find("%f"); f != std::string::npos)
            expected.replace(f, 2, folder);
        {
            TObeyFilePermissions obey;
            if (c.needsPermissions && (!obey.Available() || CanWrite(folder + "/new"))) {
                ::chmod(folder.c_str(), 0755);
                GTEST_SKIP() << "this process writes files whatever their permission bits say";
            }
            std::int64_t key = 0;
            const std::function<void()> attempts[] = {
                [&] { engine->Update(1, Row(1, "Audi", 100), Row(1, "Audi", 150)); },
                [&] { engine->Insert({TValue(), TValue::Text("Mini"), TValue::Integer(700)}, key); },
                [&] { engine->Delete(1, Row(1, "Audi", 100)); },
                [&] { engine->ReadAll(rows); },
            };
            for (std::size_t a = 0; a < std::size(attempts); ++a) {
                const bool read = a == std::size(attempts) - 1;
                try {
                    attempts[a]();
                    EXPECT_TRUE(read && !c.readsFail) << "attempt " << a << " went through";
                } catch (const EDatabaseError& error) {
                    EXPECT_FALSE(read && !c.readsFail) << error.Message();
                    EXPECT_EQ(error.Message(), expected) << "attempt " << a;
                }
            }
        }
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(TOtherConnection(path).Dump(c.left), left);
    }
}

} // namespace
