#pragma once
// The SQLite connection of one engine, with owning statement handles, value
// binding and reading, and the write transaction. Every failure is thrown as
// EDatabaseError with a text from SqliteErrors.h naming the file.

#include "FileIdentity.h"
#include "SqliteErrors.h"
#include "Value.h"

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// Returns `name` as an SQL identifier: in double quotes, embedded double
// quotes doubled. The only way names reach SQL text in this engine.
std::string QuoteIdentifier(std::string_view name);

// Binds `value` to the 1-based parameter `index` with its own storage class.
// Returns the SQLite result code.
int BindValue(sqlite3_stmt* stmt, int index, const TValue& value);

// The value of column `column` of the current row, with its storage class.
TValue ColumnValue(sqlite3_stmt* stmt, int column);

// Owns a prepared statement; finalizes it when destroyed.
class TSqliteStatement
{
public:
    TSqliteStatement() = default;
    explicit TSqliteStatement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    TSqliteStatement(TSqliteStatement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    TSqliteStatement& operator=(TSqliteStatement&& other) noexcept;
    TSqliteStatement(const TSqliteStatement&) = delete;
    TSqliteStatement& operator=(const TSqliteStatement&) = delete;
    ~TSqliteStatement();

    sqlite3_stmt* Get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Resets a (cached) statement and clears its bindings when the scope ends,
// so it holds no lock and no stale value afterwards.
class TStatementUse
{
public:
    explicit TStatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
    TStatementUse(const TStatementUse&) = delete;
    TStatementUse& operator=(const TStatementUse&) = delete;
    ~TStatementUse();

private:
    sqlite3_stmt* stmt_;
};

class TSqliteConnection
{
public:
    // Opens the existing file `path` for reading and writing, or for reading
    // only when it or its folder cannot be written; never creates a file and
    // never changes its journal mode. Sets a busy timeout of about three
    // seconds and synchronous=FULL, and reads the schema once so that a file
    // that is no database, or is locked, fails here. Throws EDatabaseError
    // naming the file and the reason; a write-ahead-log file that cannot be
    // read in a folder that cannot be written names the folder.
    explicit TSqliteConnection(const std::string& path);
    ~TSqliteConnection();
    TSqliteConnection(const TSqliteConnection&) = delete;
    TSqliteConnection& operator=(const TSqliteConnection&) = delete;

    sqlite3* Db() const { return db_; }
    const std::string& Path() const { return path_; }
    bool IsReadOnly() const { return readOnly_; }

    // Prepares `sql`. `persistent` hints that the statement is cached and
    // reused. Throws EDatabaseError on failure.
    TSqliteStatement Prepare(const std::string& sql, bool persistent = false) const;

    // Runs `sql` to completion, ignoring any rows. Throws on failure.
    void Execute(const std::string& sql, TSqliteAction action) const;

    // Throws the EDatabaseError for result code `rc` of the last call on this
    // connection; `tableName` names constraint failures.
    [[noreturn]] void Fail(int rc, TSqliteAction action, const std::string& tableName = {}) const;

    // The file's journal mode as SQLite names it ("delete", "wal", ...).
    std::string JournalMode() const;

    // False after a Reopen() that failed; every other call needs an open
    // connection.
    bool IsOpen() const { return db_ != nullptr; }

    // True when the file the connection has open (the path still names it)
    // was changed since this connection opened it or ended its own last
    // write: its size, modification or change time differ. Another
    // program's write, or a file copied over it in place.
    bool ChangedByOthers() const;

    // Closes the connection and opens the file again, so that nothing read
    // before (pages, schema) is used again; see SqliteConnection.cpp.
    // REQUIRES: every statement prepared on it was finalized. Throws as the
    // constructor does, and with FileReplacedText when the path names
    // another file now; the connection is then closed (IsOpen() false).
    void Reopen();

private:
    friend class TWriteTransaction;
    void Open();
    void Close();
    // Notes the file's size and times as this connection leaves them.
    void NoteFileState();

    struct TFileState {
        off_t size = 0;
        timespec modified {};
        timespec changed {};
    };

    sqlite3* db_ = nullptr;
    std::string path_;
    bool readOnly_ = false;
    TFileIdentity identity_;   // the file opened; checked before each write
    TFileState state_;         // the file as this connection last left it
    TSqliteStatement begin_, commit_, rollback_;
};

// BEGIN IMMEDIATE on construction (so a locked file fails before anything is
// written; a file that the path no longer names, deleted or replaced since
// it was opened, fails before that with FileReplacedText), ROLLBACK on
// destruction unless Commit() succeeded. Throws EDatabaseError when the
// transaction cannot begin or commit. The file's size and times as the
// transaction leaves them are noted for ChangedByOthers().
class TWriteTransaction
{
public:
    TWriteTransaction(TSqliteConnection& db, const std::string& tableName);
    TWriteTransaction(const TWriteTransaction&) = delete;
    TWriteTransaction& operator=(const TWriteTransaction&) = delete;
    ~TWriteTransaction();

    void Commit();

private:
    TSqliteConnection& db_;
    const std::string& tableName_;
    bool open_ = false;
};
