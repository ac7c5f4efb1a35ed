// Opening a SQLite file and running statements on it.
//
// The file is opened with SQLITE_OPEN_READWRITE and without CREATE, so a
// missing file is never made. SQLite itself falls back to reading only when
// the operating system refuses write access; sqlite3_db_readonly() then tells
// the engine, which refuses writes from then on. Opening is lazy in SQLite,
// so the constructor reads the schema once: that is where a file that is no
// database, or one that another program holds locked, is found out.
//
// A file in a folder that cannot be written is opened for reading only: its
// journal could not be made there. A file in write-ahead-log mode in such a
// folder is read if SQLite can (its -wal and -shm files are there already);
// otherwise the open fails with a text naming the folder.
//
// The journal mode is the file's own: a file with a rollback journal keeps
// it, so every acknowledged post is in the file itself, and a file in
// write-ahead-log mode stays in that mode. Durability: every write runs in a
// BEGIN IMMEDIATE transaction with synchronous=FULL, so COMMIT returns only
// after the journal and the file (or the log) have been flushed to the disk.
// Before each write the path must still name the file opened (device and
// inode), so a file deleted or replaced meanwhile is never written unseen.
//
// A file rewritten in place (a backup copied over it with cp, another
// database written into it with cat) keeps its inode. SQLite keeps the
// pages it read, and the schema, across transactions, and trusts them as
// long as the file header says nothing changed: with a rollback journal it
// compares the header's change counter (with the page count and the free
// list) when a read begins; in write-ahead-log mode it looks only at the
// log's index and never at the file. A backup with the same counter, or any
// copy over a file in write-ahead-log mode, passes both checks; the next
// write then changes the old cached pages and writes them back over the
// copy, and the schema kept may point into pages that now belong to other
// tables. Dropping the cache with a fresh BEGIN works only when the counter
// moved, which is exactly what did not happen here, and asking SQLite to
// release memory drops unused pages but keeps the schema. So the engine
// notes the file's size, modification and change times after it opened the
// file and after each of its own transactions, compares them before each
// read and write, and when another program changed the file it closes its
// connections and opens the file again (Reopen): a new connection reads the
// header, the schema and every page from the file as it is. A change made
// by another program through SQLite moves the times as well and costs one
// reopening, which is cheap next to the risk. A rewrite within the file
// system's timestamp step (a few milliseconds) after the engine's own last
// write, keeping the size, cannot be seen this way.

#include "SqliteConnection.h"

#include "Exception.h"
#include "FileIdentity.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

constexpr int kBusyTimeoutMs = 3000;

// True when the file's header says it is in write-ahead-log mode: the read
// and write format versions (bytes 18 and 19) are 2 in that mode and 1 with
// a rollback journal. The header is read through the connection's own file
// handle: opening the file a second time and closing it would drop every
// POSIX lock this process holds on it, those of its other connections
// too, and other programs would then take the log for abandoned, check it
// into the file and delete it under us.
bool UsesWriteAheadLog(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return false;
    unsigned char header[20] = {};
    if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK)
        return false;
    return header[18] == 2 || header[19] == 2;
}

} // namespace

std::string QuoteIdentifier(std::string_view name)
{
    std::string out;
    out.reserve(name.size() + 2);
    out += '"';
    for (char c : name) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

int BindValue(sqlite3_stmt* stmt, int index, const TValue& value)
{
    switch (value.Kind()) {
    case TValueKind::Null:
        return sqlite3_bind_null(stmt, index);
    case TValueKind::Integer:
        return sqlite3_bind_int64(stmt, index, value.AsInteger());
    case TValueKind::Float:
        return sqlite3_bind_double(stmt, index, value.AsFloat());
    case TValueKind::Text: {
        const auto bytes = value.AsBytes();
        return sqlite3_bind_text64(stmt, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    case TValueKind::Blob: {
        const auto bytes = value.AsBytes();
        // A zero-length blob must stay a blob, not become NULL: give SQLite a
        // non-null pointer.
        return sqlite3_bind_blob64(stmt, index, bytes.empty() ? "" : bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    }
    }
    return SQLITE_MISUSE;
}

TValue ColumnValue(sqlite3_stmt* stmt, int column)
{
    switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER:
        return TValue::Integer(sqlite3_column_int64(stmt, column));
    case SQLITE_FLOAT:
        return TValue::Float(sqlite3_column_double(stmt, column));
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
        return TValue::Text(std::string_view(text, std::size_t(sqlite3_column_bytes(stmt, column))));
    }
    case SQLITE_BLOB: {
        const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, column));
        const auto size = std::size_t(sqlite3_column_bytes(stmt, column));
        return TValue::Blob(size ? std::string_view(data, size) : std::string_view{});
    }
    default:
        return {};
    }
}

TSqliteStatement& TSqliteStatement::operator=(TSqliteStatement&& other) noexcept
{
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = other.stmt_;
        other.stmt_ = nullptr;
    }
    return *this;
}

TSqliteStatement::~TSqliteStatement() { sqlite3_finalize(stmt_); }

TStatementUse::~TStatementUse()
{
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

TSqliteConnection::TSqliteConnection(const std::string& path) : path_(path)
{
    Open();
}

void TSqliteConnection::Open()
{
    const std::string& path = path_;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT)
        throw EDatabaseError(MissingFileText(path));
    if (S_ISDIR(info.st_mode))
        throw EDatabaseError(FolderText(path));
    if (!S_ISREG(info.st_mode))
        throw EDatabaseError(NotRegularFileText(path));

    // A file in a folder that cannot be written cannot be written either:
    // its journal (or its write-ahead log) could not be made. It is opened
    // for reading only from the start, so nothing tries.
    const bool folderWritable = FolderWritable(path);
    // This SQLite build reads names starting with "file:" as URIs, whose
    // query part can change how the file is opened; "./" keeps it a path.
    const std::string name = path.rfind("file:", 0) == 0 ? "./" + path : path;
    // One thread uses the connection: NOMUTEX spares a lock per column read.
    int rc = SQLITE_CANTOPEN;
    if (folderWritable) {
        rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            sqlite3_close_v2(db_);
            db_ = nullptr;
        }
    }
    if (rc != SQLITE_OK)
        rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw EDatabaseError(SqliteErrorText(rc, reason, path_, {}, TSqliteAction::Open));
    }
    try {
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        readOnly_ = sqlite3_db_readonly(db_, "main") == 1;
        const int read = sqlite3_exec(db_, "PRAGMA synchronous=FULL; SELECT count(*) FROM main.sqlite_master",
                                      nullptr, nullptr, nullptr);
        if (read != SQLITE_OK) {
            // A reader of a write-ahead log needs its index file (-shm),
            // which SQLite makes next to the file when it is missing.
            const int primary = read & 0xff;
            if (!folderWritable && (primary == SQLITE_CANTOPEN || primary == SQLITE_READONLY) &&
                UsesWriteAheadLog(db_))
                throw EDatabaseError(WalFolderText(path_, FolderOf(path_), sqlite3_errmsg(db_)));
            Fail(read, TSqliteAction::Open);
        }
        // The file SQLite has open now: every write checks that the path
        // still names it. Opened again, it must be the same file.
        const auto identity = FileIdentityOf(path_);
        if (!identity || (identity_ != TFileIdentity{} && !(*identity == identity_)))
            throw EDatabaseError(FileReplacedText(path_));
        identity_ = *identity;
        NoteFileState();
    } catch (...) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw;
    }
}

void TSqliteConnection::Close()
{
    begin_ = {};
    commit_ = {};
    rollback_ = {};
    // close_v2 waits for statements still cached by the engine to be
    // finalized, whatever the order of destruction.
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

TSqliteConnection::~TSqliteConnection() { Close(); }

void TSqliteConnection::Reopen()
{
    Close();
    Open();
}

namespace {

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

} // namespace

void TSqliteConnection::NoteFileState()
{
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0)
        state_ = {info.st_size, info.st_mtim, info.st_ctim};
}

bool TSqliteConnection::ChangedByOthers() const
{
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0 || !(TFileIdentity{info.st_dev, info.st_ino} == identity_))
        return false;   // gone or replaced: writes are refused, reads go on in the file opened
    return info.st_size != state_.size || !SameTime(info.st_mtim, state_.modified)
           || !SameTime(info.st_ctim, state_.changed);
}

TSqliteStatement TSqliteConnection::Prepare(const std::string& sql, bool persistent) const
{
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.data(), int(sql.size()), persistent ? SQLITE_PREPARE_PERSISTENT : 0,
                                      &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        Fail(rc, TSqliteAction::Read);
    }
    return TSqliteStatement(stmt);
}

void TSqliteConnection::Execute(const std::string& sql, TSqliteAction action) const
{
    TSqliteStatement stmt = Prepare(sql);
    int rc;
    while ((rc = sqlite3_step(stmt.Get())) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        Fail(rc, action);
}

void TSqliteConnection::Fail(int rc, TSqliteAction action, const std::string& tableName) const
{
    throw EDatabaseError(SqliteErrorText(rc, sqlite3_errmsg(db_), path_, tableName, action));
}

std::string TSqliteConnection::JournalMode() const
{
    TSqliteStatement stmt = Prepare("PRAGMA main.journal_mode");
    const int rc = sqlite3_step(stmt.Get());
    if (rc != SQLITE_ROW)
        Fail(rc, TSqliteAction::Read);
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.Get(), 0));
    return text ? text : "";
}

TWriteTransaction::TWriteTransaction(TSqliteConnection& db, const std::string& tableName)
    : db_(db), tableName_(tableName)
{
    // Before anything is written: a file deleted or replaced since it was
    // opened would take the change where nobody sees it again.
    RequireSameFile(db_.path_, db_.identity_);
    if (!db_.begin_)
        db_.begin_ = db_.Prepare("BEGIN IMMEDIATE", true);
    TStatementUse use(db_.begin_.Get());
    const int rc = sqlite3_step(db_.begin_.Get());
    if (rc != SQLITE_DONE)
        db_.Fail(rc, TSqliteAction::Write, tableName_);
    open_ = true;
}

TWriteTransaction::~TWriteTransaction()
{
    if (!open_ || sqlite3_get_autocommit(db_.db_))
        return;
    if (!db_.rollback_) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(db_.db_, "ROLLBACK", -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return;
        }
        db_.rollback_ = TSqliteStatement(stmt);
    }
    TStatementUse use(db_.rollback_.Get());
    sqlite3_step(db_.rollback_.Get());
    db_.NoteFileState();
}

void TWriteTransaction::Commit()
{
    if (!db_.commit_)
        db_.commit_ = db_.Prepare("COMMIT", true);
    TStatementUse use(db_.commit_.Get());
    const int rc = sqlite3_step(db_.commit_.Get());
    if (rc != SQLITE_DONE)
        db_.Fail(rc, TSqliteAction::Write, tableName_);
    open_ = false;
    db_.NoteFileState();
}
