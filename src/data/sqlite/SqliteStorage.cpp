// The SQLite storage engine: one connection, one open table.
//
// Reading: ReadAll runs one SELECT of the row id and every column in the
// file's order and copies each cell into the row store with the storage
// class SQLite reports for that cell (a CURRENCY column, for instance, holds
// whole amounts as integers and others as doubles). Keeping the class means
// the values read can be bound back unchanged when a row is checked before
// it is changed.
//
// Reading in slices (BeginRead, ReadSlice): in a write-ahead-log file the
// read runs on a connection of its own, one SELECT stepped across the slices;
// the statement holds one read snapshot for the whole read, so changes other
// programs make meanwhile do not show, and the engine's own writes go through
// on the main connection. A rollback-journal file would block every writer,
// ours included, while a read is open; there each slice is a statement of its
// own (its own short read transaction) that goes on in row id order after
// the last row id read, so every write goes between slices. Rows not read
// yet then show what other programs changed since the read began, and a row
// inserted meanwhile by another program comes in a later slice when its row
// id is past the last one read; a row this engine inserted meanwhile does not
// (the caller has it from Insert). A WITHOUT ROWID table goes the same way
// in the order of its primary key (whose values are never NULL there); a
// view, or a table with neither, is read whole in its first slice.
//
// Writing: each Insert, Update and Delete is one BEGIN IMMEDIATE ... COMMIT
// transaction; the row is read back inside it, so what the caller gets is
// what the file holds. Update and Delete find the row by its row id *and*
// compare every column with the value read ("c" IS ? COLLATE BINARY, so NULLs
// and letter case compare exactly); when no row matches, another program has
// changed or deleted it, and the write is refused with EUpdateConflict.
// The row id alias (the auto-increment column) is never changed by Update:
// the caller keeps finding the row by it.
//
// A file that another program changed in place (a backup copied over it)
// is opened again before the next read or write (MeetTheFileAsItIs; why in
// SqliteConnection.cpp): every statement goes with the old connection, the
// table is found again and must have the fields it had, and a read in
// slices goes on after the last row id read.
//
// Statements are prepared once per table and reused. Insert leaves out the
// columns given no value, so that column defaults apply and the file assigns
// the auto-increment value; one statement is cached per set of columns.
//
// A currency field gives its amount as exact decimal text (Currency.h); a
// changed amount is written as the number CURRENCY columns have always held
// (whole amounts then become integers by the column's affinity).
//
// Checks made before writing, because SQLite does not make them or words
// them poorly: a null value for a NOT NULL column, and text longer than the
// size declared for the column ("VARCHAR(20)"). An update checks only the
// values it changes: a value another program stored, longer than the
// declared size, goes back untouched and never blocks an edit of another
// field.

#include "SqliteStorage.h"

#include "Currency.h"
#include "Exception.h"
#include "SqliteConnection.h"
#include "SqliteSchema.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace {

constexpr char kSqliteHeader[] = "SQLite format 3";   // 16 bytes with its NUL
constexpr std::size_t kMaxCachedInserts = 32;
// ReadAll reports its progress every this many rows.
constexpr std::size_t kProgressRows = std::size_t(1) << 16;

std::size_t CharacterCount(std::string_view utf8)
{
    std::size_t count = 0;
    for (unsigned char c : utf8)
        count += (c & 0xC0) != 0x80;
    return count;
}

// True when both tables have the same columns, as the data layer sees them.
bool SameColumns(const TTableSchema& a, const TTableSchema& b)
{
    const auto same = [](const TColumnInfo& x, const TColumnInfo& y) {
        return x.name == y.name && x.type == y.type && x.size == y.size && x.readOnly == y.readOnly
               && x.autoIncrement == y.autoIncrement && x.required == y.required;
    };
    return std::equal(a.columns.begin(), a.columns.end(), b.columns.begin(), b.columns.end(), same);
}

class TSqliteStorage final : public TStorageEngine
{
public:
    explicit TSqliteStorage(const std::string& path) : db_(path) {}

    bool IsReadOnly() const override { return db_.IsReadOnly() || (table_ && !table_->Writable()); }
    std::string WhyReadOnly() const override;
    TTableSchema OpenTable(const std::string& tableName) override;
    void ReadAll(TRowStore& rows, const TReadProgress& progress = {}) override;
    void BeginRead(TRowStore& rows) override;
    bool ReadSlice(TRowStore& rows, std::size_t maxRows) override;
    void EndRead() override { read_.reset(); }
    bool Reading() const override { return read_.has_value(); }
    std::vector<TValue> Insert(const std::vector<TValue>& values, std::int64_t& key) override;
    std::vector<TValue> Update(std::int64_t key, const std::vector<TValue>& original,
                               const std::vector<TValue>& current) override;
    void Delete(std::int64_t key, const std::vector<TValue>& original) override;
    bool ReadRow(std::int64_t key, std::vector<TValue>& values) override;

private:
    const TSqliteTable& Table() const;
    void RequireWritable(std::size_t valueCount) const;
    // The engine's own checks of the values a write gives; on an update
    // (`original` given) only of the values it changes.
    void CheckValues(const std::vector<TValue>& values, const std::vector<TValue>* original) const;
    // True when Update writes the column (not generated, not the row id).
    bool Updatable(std::size_t column) const;
    // `values` with each currency amount the field gives as exact text
    // (Currency.h) turned into the number such a column has always held
    // (whole amounts become integers by the column's affinity); on an
    // update (`original` given) only the values it changes.
    std::vector<TValue> InFileForm(const std::vector<TValue>& values, const std::vector<TValue>* original) const;
    std::string SelectSql() const;
    // Binds `value` to `stmt`; throws when SQLite refuses it (too large).
    void Bind(sqlite3_stmt* stmt, int index, const TValue& value) const;
    // Runs a cached write statement to its end; throws on failure.
    void Run(sqlite3_stmt* stmt) const;
    // The stored row found by its row id `key`, or (tables found by their
    // primary key) by the key values among `values`; throws
    // EUpdateConflict when it is gone.
    std::vector<TValue> StoredRow(std::int64_t key, const std::vector<TValue>& values);
    // " WHERE rowid = ?n" or " WHERE "k1" IS ?n AND ...", parameters from
    // ?first on; `next` is set to the first parameter after them.
    std::string LocateClause(int first, int& next) const;
    // Binds what LocateClause asks for: the row id `key`, or the key
    // columns of `values`.
    void BindLocator(sqlite3_stmt* stmt, int& index, std::int64_t key, const std::vector<TValue>& values) const;
    TSqliteStatement& InsertStatement(const std::string& mask);
    TSqliteStatement& UpdateStatement();
    TSqliteStatement& DeleteStatement();
    // " AND "c1" IS ?n COLLATE BINARY ..." for every column, from ?first on.
    std::string OriginalValuesClause(int first) const;

    // A read in slices. Members end in reverse order: statements before the
    // connection they belong to.
    struct TSliceRead {
        std::unique_ptr<TSqliteConnection> snapshot; // write-ahead log: the read's own connection
        TSqliteStatement whole;                      // stepped across slices (snapshot, or no row ids)
        bool byKey = false;                          // rollback journal, row ids: one statement a slice
        bool started = false;                        // by row id: a row was read
        std::int64_t lastKey = 0;                    // by row id: the last row id read
        std::int64_t ordinal = 0;                    // key of rows without row ids
        std::set<std::int64_t> ours;                 // by row id: row ids this engine inserted meanwhile
        bool byPrimaryKey = false;                   // rollback journal, WITHOUT ROWID: one statement a slice
        std::vector<TValue> lastKeyValues;           // byPrimaryKey: the key of the last row read
        std::set<std::string> oursByKey;             // byPrimaryKey: keys this engine inserted meanwhile
    };
    // The key values of a row, as one string that compares exactly.
    std::string KeyOf(const std::vector<TValue>& values) const;
    // A slice of a read that goes on after the last key read (byKey,
    // byPrimaryKey): one statement, its own short read transaction.
    bool ReadKeyedSlice(TRowStore& rows, std::size_t maxRows);
    // Notes the key of the current row of `s` as the last one read; false
    // when the row is one this engine inserted during the read (the caller
    // has it already).
    bool NoteKeyRead(sqlite3_stmt* s);
    // Appends the current row of `s` with `key`.
    void AppendRow(TRowStore& rows, sqlite3_stmt* s, std::int64_t key) const;
    // Throws the error `rc` of `connection` after ending the read.
    [[noreturn]] void FailRead(const TSqliteConnection& connection, int rc);
    // Prepares the statements of a key-ordered read when they are not.
    void PrepareKeyedSlices();
    // Before each read and write: when another program changed the file
    // since the engine opened it or last wrote it, reopens it so that no
    // page or schema read before is used again, and finds the table again.
    // A read in slices goes on where it was. Throws EDatabaseError (and ends
    // the read) when the file cannot be opened again or the table is gone
    // or has other fields now.
    // Finalizes every statement prepared for the table (the slices, the
    // row read, update, delete and the cached inserts).
    void DropStatements();
    void MeetTheFileAsItIs();
    // True when the read in slices goes in row id order (and keeps
    // lastKey and the rows of ours).
    bool ReadByRowId() const;

    TSqliteConnection db_;
    std::optional<TSqliteTable> table_;
    // The table was not found, or not as it was, when the file was opened
    // again: every read and write tries again and fails until it is back.
    bool tableLost_ = false;
    std::optional<TSliceRead> read_;
    TSqliteStatement firstSlice_, nextSlice_;
    std::string from_;   // main."Table"
    TSqliteStatement selectRow_, update_, delete_;
    std::map<std::string, TSqliteStatement> inserts_;
    // Rows found by their primary key are keyed by their place in the read
    // (0, 1, ...); rows this engine inserts take keys from here on, which no
    // read reaches.
    static constexpr std::int64_t kFirstInsertedOrdinal = std::int64_t(1) << 62;
    std::int64_t nextInsertedOrdinal_ = kFirstInsertedOrdinal;
};

TTableSchema TSqliteStorage::OpenTable(const std::string& tableName)
{
    // The table opened before no longer matters; the file is opened again
    // when another program changed it (or an earlier reopening failed).
    read_.reset();
    table_.reset();
    tableLost_ = false;
    MeetTheFileAsItIs();
    auto table = LoadTable(db_, tableName);
    if (!table)
        throw EDatabaseError(MissingTableText(tableName, db_.Path()));
    read_.reset();
    DropStatements();
    table_ = std::move(table);
    from_ = "main." + QuoteIdentifier(table_->name);
    return table_->Schema();
}

const TSqliteTable& TSqliteStorage::Table() const
{
    if (!table_)
        throw EDatabaseError(FormatMessage("No table of '%s' is open.", {db_.Path()}));
    return *table_;
}

std::string TSqliteStorage::WhyReadOnly() const
{
    if (db_.IsReadOnly() || !table_)
        return {};
    return table_->WhyReadOnly();
}

std::string TSqliteStorage::SelectSql() const
{
    const TSqliteTable& table = Table();
    std::string sql = "SELECT " + (table.locator == TRowLocator::RowId ? table.rowIdSql : std::string("NULL"));
    for (const auto& column : table.columns)
        sql += ", " + QuoteIdentifier(column.info.name);
    return sql + " FROM " + from_;
}

void TSqliteStorage::AppendRow(TRowStore& rows, sqlite3_stmt* s, std::int64_t key) const
{
    const std::size_t columns = table_->columns.size();
    const std::size_t row = rows.AppendRow(key);
    for (std::size_t c = 0; c < columns; ++c) {
        const int i = int(c) + 1;
        switch (sqlite3_column_type(s, i)) {
        case SQLITE_INTEGER:
            rows.SetInteger(row, c, sqlite3_column_int64(s, i));
            break;
        case SQLITE_FLOAT:
            rows.SetFloat(row, c, sqlite3_column_double(s, i));
            break;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
            rows.SetText(row, c, std::string_view(text, std::size_t(sqlite3_column_bytes(s, i))));
            break;
        }
        case SQLITE_BLOB: {
            const auto* data = static_cast<const char*>(sqlite3_column_blob(s, i));
            const auto size = std::size_t(sqlite3_column_bytes(s, i));
            rows.SetBlob(row, c, size ? std::string_view(data, size) : std::string_view{});
            break;
        }
        default:   // NULL: AppendRow made the cell null
            break;
        }
    }
}

void TSqliteStorage::ReadAll(TRowStore& rows, const TReadProgress& progress)
{
    // One statement on the main connection: one consistent read.
    EndRead();
    MeetTheFileAsItIs();
    const TSqliteTable& table = Table();
    const std::size_t columns = table.columns.size();
    const bool keyed = table.locator == TRowLocator::RowId;
    rows.Reset(columns);
    TSqliteStatement select = db_.Prepare(SelectSql());
    sqlite3_stmt* s = select.Get();
    std::int64_t ordinal = 0;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        AppendRow(rows, s, keyed ? sqlite3_column_int64(s, 0) : ordinal++);
        if (progress && rows.RowCount() % kProgressRows == 0)
            progress(rows.RowCount());
    }
    if (rc != SQLITE_DONE) {
        rows.Reset(columns);
        db_.Fail(rc, TSqliteAction::Read);
    }
}

void TSqliteStorage::BeginRead(TRowStore& rows)
{
    read_.reset();
    MeetTheFileAsItIs();
    const TSqliteTable& table = Table();
    rows.Reset(table.columns.size());
    TSliceRead read;
    if (db_.JournalMode() == "wal") {
        read.snapshot = std::make_unique<TSqliteConnection>(db_.Path());
        // In row id order, so that the read can go on after the last row id
        // read should the snapshot have to be given up (MeetTheFileAsItIs).
        const std::string order = table.locator == TRowLocator::RowId ? " ORDER BY " + table.rowIdSql : "";
        read.whole = read.snapshot->Prepare(SelectSql() + order);
    } else if (table.locator == TRowLocator::RowId) {
        read.byKey = true;
    } else if (table.locator == TRowLocator::PrimaryKey && table.withoutRowid && !table.keyOrderSql.empty()) {
        read.byPrimaryKey = true;
    } else {
        read.whole = db_.Prepare(SelectSql());
    }
    read_ = std::move(read);
}

void TSqliteStorage::PrepareKeyedSlices()
{
    if (firstSlice_)
        return;
    const TSqliteTable& table = Table();
    if (read_->byKey) {
        const std::string order = " ORDER BY " + table.rowIdSql + " LIMIT ?1";
        firstSlice_ = db_.Prepare(SelectSql() + order, true);
        nextSlice_ = db_.Prepare(SelectSql() + " WHERE " + table.rowIdSql + " > ?2" + order, true);
        return;
    }
    // In the key's own order and direction, which is the order a whole
    // read gives.
    std::string keys, order, places;
    int index = 2;
    for (const std::string& key : table.keyOrderSql) {
        const char* separator = keys.empty() ? "" : ", ";
        keys += separator + key;
        order += separator + key + (table.keyDescending ? " DESC" : "");
        places += separator + ("?" + std::to_string(index++));
    }
    const std::string tail = " ORDER BY " + order + " LIMIT ?1";
    const char* after = table.keyDescending ? " < (" : " > (";
    firstSlice_ = db_.Prepare(SelectSql() + tail, true);
    nextSlice_ = db_.Prepare(SelectSql() + " WHERE (" + keys + ")" + after + places + ")" + tail, true);
}

bool TSqliteStorage::ReadByRowId() const
{
    return read_ && table_ && table_->locator == TRowLocator::RowId && (read_->byKey || read_->snapshot);
}

void TSqliteStorage::DropStatements()
{
    firstSlice_ = {};
    nextSlice_ = {};
    selectRow_ = {};
    update_ = {};
    delete_ = {};
    inserts_.clear();
}

void TSqliteStorage::MeetTheFileAsItIs()
{
    if (db_.IsOpen() && !tableLost_ && !db_.ChangedByOthers())
        return;
    // Every statement belongs to the connection that goes; none may
    // outlive it, or SQLite would keep that connection, its pages
    // included, until the statement went.
    DropStatements();
    if (read_) {
        read_->whole = {};
        // A write-ahead-log read gives up its snapshot, which holds pages
        // of the file as it was, and goes on as a rollback-journal read
        // does: in row id order after the last row id read, a short read
        // per slice. A table without row ids cannot go on where it was.
        if (read_->snapshot) {
            read_->snapshot.reset();
            if (table_ && table_->locator == TRowLocator::RowId) {
                read_->byKey = true;
            } else {
                read_.reset();
                throw EDatabaseError(FormatMessage("Another program changed the file '%s' while its records were "
                                                   "read. Read them again (Refresh).",
                                                   {db_.Path()}));
            }
        }
    }
    try {
        db_.Reopen();
        if (!table_)
            return;
        auto table = LoadTable(db_, table_->name);
        if (!table || !SameColumns(table->Schema(), table_->Schema()) || table->locator != table_->locator) {
            tableLost_ = true;
            throw EDatabaseError(table ? TableChangedText(table_->name, db_.Path())
                                       : TableGoneText(table_->name, db_.Path()));
        }
        tableLost_ = false;
        table_ = std::move(table);
        from_ = "main." + QuoteIdentifier(table_->name);
        // A read without row ids or a key to go on by had read nothing yet
        // (it reads everything in its first slice): it starts again.
        if (read_ && !read_->byKey && !read_->byPrimaryKey)
            read_->whole = db_.Prepare(SelectSql());
    } catch (...) {
        read_.reset();
        throw;
    }
}

std::string TSqliteStorage::KeyOf(const std::vector<TValue>& values) const
{
    std::string key;
    for (const int column : table_->keyColumns) {
        const TValue& value = values[std::size_t(column)];
        key += char('0' + int(value.Kind()));
        std::string bytes;
        switch (value.Kind()) {
        case TValueKind::Integer: bytes = std::to_string(value.AsInteger()); break;
        case TValueKind::Float: {
            const double d = value.AsFloat();
            bytes.assign(reinterpret_cast<const char*>(&d), sizeof d);
            break;
        }
        case TValueKind::Text:
        case TValueKind::Blob: bytes = std::string(value.AsBytes()); break;
        case TValueKind::Null: break;
        }
        key += std::to_string(bytes.size()) + ':' + bytes;
    }
    return key;
}

void TSqliteStorage::FailRead(const TSqliteConnection& connection, int rc)
{
    try {
        connection.Fail(rc, TSqliteAction::Read);
    } catch (...) {
        read_.reset();
        throw;
    }
}

bool TSqliteStorage::NoteKeyRead(sqlite3_stmt* s)
{
    TSliceRead& read = *read_;
    if (read.byKey) {
        read.lastKey = sqlite3_column_int64(s, 0);
        return read.ours.empty() || !read.ours.erase(read.lastKey);
    }
    const TSqliteTable& table = Table();
    read.lastKeyValues.clear();
    for (const int column : table.keyColumns)
        read.lastKeyValues.push_back(ColumnValue(s, column + 1));
    if (read.oursByKey.empty())
        return true;
    std::vector<TValue> values(table.columns.size());
    for (std::size_t k = 0; k < table.keyColumns.size(); ++k)
        values[std::size_t(table.keyColumns[k])] = read.lastKeyValues[k];
    return !read.oursByKey.erase(KeyOf(values));
}

bool TSqliteStorage::ReadKeyedSlice(TRowStore& rows, std::size_t maxRows)
{
    TSliceRead& read = *read_;
    PrepareKeyedSlices();
    sqlite3_stmt* s = (read.started ? nextSlice_ : firstSlice_).Get();
    TStatementUse use(s);
    // A slice as large as any table reads on to the end.
    const std::int64_t limit = maxRows >= std::size_t(INT64_MAX) ? -1 : std::int64_t(maxRows);
    sqlite3_bind_int64(s, 1, limit);
    if (read.started && read.byKey) {
        sqlite3_bind_int64(s, 2, read.lastKey);
    } else if (read.started) {
        int index = 2;
        for (const TValue& value : read.lastKeyValues)
            Bind(s, index++, value);
    }
    std::size_t got = 0;
    int rc;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        ++got;
        if (NoteKeyRead(s))
            AppendRow(rows, s, read.byKey ? read.lastKey : read.ordinal++);
    }
    if (rc != SQLITE_DONE)
        FailRead(db_, rc);
    read.started = true;
    if (limit >= 0 && got >= maxRows)
        return false;
    read_.reset();
    return true;
}

bool TSqliteStorage::ReadSlice(TRowStore& rows, std::size_t maxRows)
{
    if (!read_)
        return true;
    MeetTheFileAsItIs();
    const bool keyed = Table().locator == TRowLocator::RowId;
    TSliceRead& read = *read_;
    if (read.byKey || read.byPrimaryKey)
        return ReadKeyedSlice(rows, maxRows);
    std::size_t got = 0;
    sqlite3_stmt* s = read.whole.Get();
    int rc = SQLITE_ROW;
    // Without a snapshot of its own the statement's read lock must not
    // outlive the slice: such a read ends in one.
    const std::size_t limit = read.snapshot ? maxRows : SIZE_MAX;
    while (got < limit && (rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (keyed) {
            read.lastKey = sqlite3_column_int64(s, 0);
            read.started = true;
            // Rows of ours the snapshot does not show (noted by Insert)
            // need no note once the read is past them.
            if (!read.ours.empty())
                read.ours.erase(read.ours.begin(), read.ours.upper_bound(read.lastKey));
        }
        AppendRow(rows, s, keyed ? read.lastKey : read.ordinal++);
        ++got;
    }
    if (rc == SQLITE_ROW)
        return false;
    if (rc != SQLITE_DONE)
        FailRead(read.snapshot ? *read.snapshot : db_, rc);
    read_.reset();
    return true;
}

void TSqliteStorage::RequireWritable(std::size_t valueCount) const
{
    const TSqliteTable& table = Table();
    if (IsReadOnly()) {
        const std::string why = WhyReadOnly();
        throw EDatabaseError(why.empty() ? ReadOnlyText(db_.Path()) : std::string(kReadOnlyMessage) + " " + why);
    }
    if (valueCount != table.columns.size())
        throw EDatabaseError(FormatMessage("A record of %s values cannot be written to the table '%s' of %s fields.",
                                           {std::to_string(valueCount), table.name,
                                            std::to_string(table.columns.size())}));
}

bool TSqliteStorage::Updatable(std::size_t column) const
{
    return !table_->columns[column].info.readOnly && int(column) != table_->aliasColumn;
}

std::vector<TValue> TSqliteStorage::InFileForm(const std::vector<TValue>& values,
                                               const std::vector<TValue>* original) const
{
    std::vector<TValue> out = values;
    for (std::size_t c = 0; c < out.size() && c < table_->columns.size(); ++c) {
        const TValue& v = values[c];
        if (table_->columns[c].info.type != ftCurrency || v.Kind() != TValueKind::Text ||
            (original && c < original->size() && (*original)[c] == v))
            continue;
        const std::string_view text = v.AsBytes();
        double number = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (error == std::errc() && end == text.data() + text.size() && RoundedCurrencyText(text) == std::string(text))
            out[c] = TValue::Float(number);
    }
    return out;
}

void TSqliteStorage::CheckValues(const std::vector<TValue>& values, const std::vector<TValue>* original) const
{
    const bool inserting = original == nullptr;
    for (std::size_t c = 0; c < values.size(); ++c) {
        const TSqliteColumn& column = table_->columns[c];
        if (column.info.readOnly || (!inserting && !Updatable(c)))
            continue;
        // A value the edit leaves as read goes back as it is, whatever
        // another program put there; the file's own constraints still apply.
        if (!inserting && values[c] == (*original)[c])
            continue;
        const TValue& value = values[c];
        if (value.IsNull()) {
            const bool fileFillsIn = column.info.autoIncrement || (inserting && column.info.hasDefault);
            if (column.info.required && !fileFillsIn)
                throw EDatabaseError(NullFieldText(column.info.name));
        } else if (value.Kind() == TValueKind::Text && column.info.size > 0
                   && CharacterCount(value.AsBytes()) > std::size_t(column.info.size)) {
            throw EDatabaseError(FieldTooSmallText(column.info.name, column.info.size));
        }
    }
}

void TSqliteStorage::Bind(sqlite3_stmt* stmt, int index, const TValue& value) const
{
    const int rc = BindValue(stmt, index, value);
    if (rc != SQLITE_OK)
        db_.Fail(rc, TSqliteAction::Write, table_->name);
}

void TSqliteStorage::Run(sqlite3_stmt* stmt) const
{
    const int rc = sqlite3_step(stmt);
    if (rc != SQLITE_DONE)
        db_.Fail(rc, TSqliteAction::Write, table_->name);
}

std::string TSqliteStorage::LocateClause(int first, int& next) const
{
    next = first;
    if (table_->locator == TRowLocator::RowId)
        return " WHERE " + table_->rowIdSql + " = ?" + std::to_string(next++);
    std::string sql;
    for (const int column : table_->keyColumns)
        sql += (sql.empty() ? " WHERE " : " AND ") + QuoteIdentifier(table_->columns[std::size_t(column)].info.name)
               + " IS ?" + std::to_string(next++);
    return sql;
}

void TSqliteStorage::BindLocator(sqlite3_stmt* stmt, int& index, std::int64_t key,
                                 const std::vector<TValue>& values) const
{
    if (table_->locator == TRowLocator::RowId) {
        Bind(stmt, index++, TValue::Integer(key));
        return;
    }
    for (const int column : table_->keyColumns)
        Bind(stmt, index++, values[std::size_t(column)]);
}

std::vector<TValue> TSqliteStorage::StoredRow(std::int64_t key, const std::vector<TValue>& values)
{
    if (!selectRow_) {
        int next = 0;
        selectRow_ = db_.Prepare(SelectSql() + LocateClause(1, next), true);
    }
    sqlite3_stmt* s = selectRow_.Get();
    TStatementUse use(s);
    int index = 1;
    BindLocator(s, index, key, values);
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_DONE)
        throw EUpdateConflict();
    if (rc != SQLITE_ROW)
        db_.Fail(rc, TSqliteAction::Read);
    std::vector<TValue> row;
    row.reserve(table_->columns.size());
    for (std::size_t c = 0; c < table_->columns.size(); ++c)
        row.push_back(ColumnValue(s, int(c) + 1));
    return row;
}

bool TSqliteStorage::ReadRow(std::int64_t key, std::vector<TValue>& values)
{
    // A row found by its primary key has no key of its own to be found by:
    // the caller reads every row again instead.
    if (Table().locator != TRowLocator::RowId)
        return TStorageEngine::ReadRow(key, values);
    MeetTheFileAsItIs();
    try {
        values = StoredRow(key, {});
        return true;
    } catch (const EUpdateConflict&) {
        return false;
    }
}

std::string TSqliteStorage::OriginalValuesClause(int first) const
{
    std::string sql;
    for (const auto& column : table_->columns)
        sql += " AND " + QuoteIdentifier(column.info.name) + " IS ?" + std::to_string(first++) + " COLLATE BINARY";
    return sql;
}

TSqliteStatement& TSqliteStorage::InsertStatement(const std::string& mask)
{
    auto found = inserts_.find(mask);
    if (found != inserts_.end())
        return found->second;
    std::string names, slots;
    for (std::size_t c = 0; c < mask.size(); ++c) {
        if (mask[c] != '1')
            continue;
        names += (names.empty() ? "" : ", ") + QuoteIdentifier(table_->columns[c].info.name);
        slots += slots.empty() ? "?" : ", ?";
    }
    const std::string sql = names.empty() ? "INSERT INTO " + from_ + " DEFAULT VALUES"
                                          : "INSERT INTO " + from_ + " (" + names + ") VALUES (" + slots + ")";
    if (inserts_.size() >= kMaxCachedInserts)
        inserts_.clear();
    return inserts_.emplace(mask, db_.Prepare(sql, true)).first->second;
}

TSqliteStatement& TSqliteStorage::UpdateStatement()
{
    if (update_)
        return update_;
    std::string set;
    int index = 1;
    for (std::size_t c = 0; c < table_->columns.size(); ++c) {
        if (Updatable(c))
            set += (set.empty() ? "" : ", ") + QuoteIdentifier(table_->columns[c].info.name) + " = ?"
                   + std::to_string(index++);
    }
    if (set.empty()) {   // nothing writable: the statement still checks the row
        const std::string& first = table_->columns.front().info.name;
        set = QuoteIdentifier(first) + " = " + QuoteIdentifier(first);
    }
    int next = 0;
    const std::string where = LocateClause(index, next);
    update_ = db_.Prepare("UPDATE " + from_ + " SET " + set + where + OriginalValuesClause(next), true);
    return update_;
}

TSqliteStatement& TSqliteStorage::DeleteStatement()
{
    if (!delete_) {
        int next = 0;
        const std::string where = LocateClause(1, next);
        delete_ = db_.Prepare("DELETE FROM " + from_ + where + OriginalValuesClause(next), true);
    }
    return delete_;
}

std::vector<TValue> TSqliteStorage::Insert(const std::vector<TValue>& posted, std::int64_t& key)
{
    MeetTheFileAsItIs();
    RequireWritable(posted.size());
    const std::vector<TValue> values = InFileForm(posted, nullptr);
    CheckValues(values, nullptr);
    std::string mask(values.size(), '0');
    for (std::size_t c = 0; c < values.size(); ++c)
        mask[c] = !table_->columns[c].info.readOnly && !values[c].IsNull() ? '1' : '0';
    sqlite3_stmt* insert = InsertStatement(mask).Get();

    TWriteTransaction transaction(db_, table_->name);
    {
        TStatementUse use(insert);
        int index = 1;
        for (std::size_t c = 0; c < values.size(); ++c) {
            if (mask[c] == '1')
                Bind(insert, index++, values[c]);
        }
        Run(insert);
    }
    // A table found by its key gives back the row by the key values it was
    // given (an INTEGER PRIMARY KEY left empty took the new row id).
    const std::int64_t newKey = sqlite3_last_insert_rowid(db_.Db());
    std::vector<TValue> given = values;
    if (table_->aliasColumn >= 0 && given[std::size_t(table_->aliasColumn)].IsNull())
        given[std::size_t(table_->aliasColumn)] = TValue::Integer(newKey);
    std::vector<TValue> stored = StoredRow(newKey, given);
    transaction.Commit();
    key = table_->locator == TRowLocator::RowId ? newKey : nextInsertedOrdinal_++;
    if (ReadByRowId() && (!read_->started || newKey > read_->lastKey))
        read_->ours.insert(newKey);
    // A key-ordered read meets the new row again when its key lies ahead.
    if (read_ && read_->byPrimaryKey)
        read_->oursByKey.insert(KeyOf(stored));
    return stored;
}

std::vector<TValue> TSqliteStorage::Update(std::int64_t key, const std::vector<TValue>& original,
                                           const std::vector<TValue>& posted)
{
    MeetTheFileAsItIs();
    RequireWritable(posted.size());
    RequireWritable(original.size());
    const std::vector<TValue> current = InFileForm(posted, &original);
    CheckValues(current, &original);
    sqlite3_stmt* update = UpdateStatement().Get();

    TWriteTransaction transaction(db_, table_->name);
    {
        TStatementUse use(update);
        int index = 1;
        for (std::size_t c = 0; c < current.size(); ++c) {
            if (Updatable(c))
                Bind(update, index++, current[c]);
        }
        BindLocator(update, index, key, original);
        for (const TValue& value : original)
            Bind(update, index++, value);
        Run(update);
        if (sqlite3_changes(db_.Db()) == 0)
            throw EUpdateConflict();
    }
    std::vector<TValue> stored = StoredRow(key, current);
    transaction.Commit();
    // A key-ordered read meets a row again whose key moved ahead of it;
    // the key it left is no longer ours.
    if (read_ && read_->byPrimaryKey && KeyOf(stored) != KeyOf(original)) {
        read_->oursByKey.erase(KeyOf(original));
        read_->oursByKey.insert(KeyOf(stored));
    }
    return stored;
}

void TSqliteStorage::Delete(std::int64_t key, const std::vector<TValue>& original)
{
    MeetTheFileAsItIs();
    RequireWritable(original.size());
    sqlite3_stmt* remove = DeleteStatement().Get();

    TWriteTransaction transaction(db_, table_->name);
    {
        TStatementUse use(remove);
        int index = 1;
        BindLocator(remove, index, key, original);
        for (const TValue& value : original)
            Bind(remove, index++, value);
        Run(remove);
        if (sqlite3_changes(db_.Db()) == 0)
            throw EUpdateConflict();
    }
    transaction.Commit();
    // A row of ours that the read would have skipped is gone: a row
    // another program gives the same key later must not be skipped.
    if (ReadByRowId())
        read_->ours.erase(key);
    if (read_ && read_->byPrimaryKey)
        read_->oursByKey.erase(KeyOf(original));
}

} // namespace

bool LooksLikeSqlite(std::string_view header)
{
    return header.size() >= sizeof kSqliteHeader && std::memcmp(header.data(), kSqliteHeader, sizeof kSqliteHeader) == 0;
}

std::unique_ptr<TStorageEngine> OpenSqliteStorage(const std::string& path)
{
    return std::make_unique<TSqliteStorage>(path);
}
