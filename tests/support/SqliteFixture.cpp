/*
 * Builds small SQLite files for tests and reads them back, each helper opening its own connection
 * and closing it before it returns. Any failure prints the SQL or path with SQLite's message to
 * stderr and aborts the test program instead of throwing. Query turns every cell into text so that
 * tests compare plain strings.
 */
#include "SqliteFixture.h"

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fixture {
namespace {

sqlite3* OpenOrDie(const std::string& path, int flags)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "fixture: cannot open %s: %s\n", path.c_str(), sqlite3_errmsg(db));
        std::abort();
    }
    // A connection that finds the file locked, for example by the code under test, waits up to two
    // seconds for the lock before a step fails.
    sqlite3_busy_timeout(db, 2000);
    return db;
}

void ExecOrDie(sqlite3* db, const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "fixture: %s failed: %s\n", sql.c_str(), error ? error : "?");
        std::abort();
    }
}

} // namespace

void MakeDatabase(const std::string& path, const std::vector<std::string>& statements)
{
    // Removing the file first means the statements always run on an empty database; a file that
    // does not exist yet is no error here.
    std::filesystem::remove(path);
    sqlite3* db = OpenOrDie(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    for (const std::string& sql : statements)
        ExecOrDie(db, sql);
    sqlite3_close(db);
}

void Execute(const std::string& path, const std::string& sql)
{
    sqlite3* db = OpenOrDie(path, SQLITE_OPEN_READWRITE);
    ExecOrDie(db, sql);
    sqlite3_close(db);
}

std::vector<std::string> Query(const std::string& path, const std::string& sql)
{
    sqlite3* db = OpenOrDie(path, SQLITE_OPEN_READONLY);
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "fixture: %s failed: %s\n", sql.c_str(), sqlite3_errmsg(db));
        std::abort();
    }
    std::vector<std::string> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        // Cells are joined by '|' and NULL is shown as <null>, so the third Cars row reads
        // 3|Ford|USA|<null>|y|<null>| and its empty Notes shows as an empty last cell.
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            if (i > 0)
                row += '|';
            const unsigned char* text = sqlite3_column_text(stmt, i);
            row += text ? reinterpret_cast<const char*>(text) : "<null>";
        }
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return rows;
}

std::string QueryValue(const std::string& path, const std::string& sql)
{
    const std::vector<std::string> rows = Query(path, sql);
    // Only the first row counts; if that row has several cells, they come back joined by '|'.
    return rows.empty() ? "<none>" : rows.front();
}

void MakeCars(const std::string& path)
{
    MakeDatabase(path, {
        "CREATE TABLE Cars (ID INTEGER PRIMARY KEY, Brand VARCHAR(20), Country VARCHAR(30) NOT NULL,"
        " Price CURRENCY, Type VARCHAR(1), HP INTEGER, Notes MEMO)",
        "INSERT INTO Cars VALUES (1,'Audi','Germany',30000,'Y',150,'fast')",
        "INSERT INTO Cars VALUES (2,'Fiat','Italy',12000.5,'N',70,NULL)",
        "INSERT INTO Cars VALUES (3,'Ford','USA',NULL,'y',NULL,'')",
    });
}

} // namespace fixture
