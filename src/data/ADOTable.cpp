/*
 * Opens one table of a database file through a storage engine and fills the TDataSet hooks with
 * it. InternalOpen takes the path from DatabaseFile or the connection string's Data Source and,
 * for a file, looks it up ignoring letter case. It then opens the engine, builds one field per
 * schema column and reads every row or only a first slice. The engine then lives in engine_ until
 * InternalClose, and each insert, update, delete, row read and slice goes to it. The path and
 * table setters throw while the table is open.
 */
#include "ADOTable.h"

#include "ConnectionString.h"
#include "Exception.h"
#include "OpenStorage.h"

#include <QDir>

namespace {

// "'a', 'b'"
std::string QuotedList(const QStringList& names)
{
    // Joins names as quoted, comma-separated items: {"a", "b"} gives "'a', 'b'", and an empty list
    // gives an empty string.
    std::string out;
    for (const QString& name : names)
        out += (out.empty() ? "'" : ", '") + name.toStdString() + "'";
    return out;
}

} // namespace

TADOTable::TADOTable() = default;

TADOTable::~TADOTable()
{
    // Close while this object is still a TADOTable, so the links hear it.
    SetActive(false);
}

void TADOTable::SetConnectionString(const QString& connectionString)
{
    if (Active())
        throw EDatabaseError("Operation not allowed on an open dataset");
    connectionString_ = connectionString;
}

void TADOTable::SetDatabaseFile(const QString& path)
{
    if (Active())
        throw EDatabaseError("Operation not allowed on an open dataset");
    databaseFile_ = path;
}

void TADOTable::SetTableName(const QString& tableName)
{
    if (Active())
        throw EDatabaseError("Operation not allowed on an open dataset");
    tableName_ = tableName;
}

QString TADOTable::DatabasePath() const
{
    // An explicit DatabaseFile wins over the connection string and is returned as given, not
    // resolved.
    if (!databaseFile_.isEmpty())
        return databaseFile_;
    const QString source = ConnectionStringValue(connectionString_, QStringLiteral("Data Source"));
    if (source.isEmpty())
        return {};
    return ResolveDataSource(source, QDir::currentPath());
}

bool TADOTable::CanModify() const
{
    // Writable only while open and only when the engine does not report read-only storage.
    return Active() && engine_ && !engine_->IsReadOnly();
}

std::string TADOTable::CannotModifyMessage() const
{
    // The engine's own reason comes first; without one, the message names the file that was
    // actually opened.
    if (engine_ && engine_->IsReadOnly()) {
        const std::string why = engine_->WhyReadOnly();
        if (!why.empty())
            return std::string(kReadOnlyMessage) + " " + why;
        return std::string(kReadOnlyMessage) + " The file '" + openedPath_.toStdString() + "' is open read-only.";
    }
    return TDataSet::CannotModifyMessage();
}

void TADOTable::InternalOpen()
{
    const QString path = DatabasePath();
    if (path.isEmpty())
        throw EDatabaseError("The connection string names no database file (Data Source).");
    if (tableName_.isEmpty())
        throw EDatabaseError("No table name given.");
    // A file whose name differs only in letter case stands in for a
    // missing one, as it would on the system the name comes from. A server
    // address is no file.
    QStringList candidates;
    // Server addresses skip the case-insensitive file lookup and are passed on unchanged.
    const bool server = IsServerPath(path.toStdString());
    const QString file = server ? path : FindFileIgnoringCase(path, candidates);
    // Two or more names that differ only in letter case, such as Cars.mdb and cars.MDB, make the
    // match ambiguous, so opening fails and lists them.
    if (candidates.size() > 1)
        throw EDatabaseError(FormatMessage("Could not find file '%s'. Several files match its name without regard "
                                           "to letter case: %s.",
                                           {path.toStdString(), QuotedList(candidates)}));
    // The timeout is in seconds and the engine takes milliseconds: the default of 30 becomes
    // 30000.
    std::unique_ptr<TStorageEngine> engine = OpenStorage(file.toStdString(), commandTimeout_ * 1000);
    const TTableSchema schema = engine->OpenTable(tableName_.toStdString());
    for (const TColumnInfo& column : schema.columns) {
        TField& field = AddField(QString::fromStdString(column.name), column.type, column.size);
        field.SetSizeCounting(column.counting);
        field.SetAutoIncrement(column.autoIncrement);
        // Auto-increment columns are always read-only, even when the schema does not mark them so.
        field.SetReadOnly(column.readOnly || column.autoIncrement);
        field.SetReadOnlyReason(column.readOnlyReason);
        field.SetRequired(column.required);
        field.SetHasDefault(column.hasDefault);
    }
    if (firstReadRows_ == 0) {
        engine->ReadAll(Records());
    } else {
        engine->BeginRead(Records());
        // ReadSlice returns false while rows remain, so the table is marked as still loading.
        if (!engine->ReadSlice(Records(), firstReadRows_))
            SetLoading();
    }
    // The engine is kept only after the schema and first read succeed; if either throws, the local
    // engine is freed and engine_ stays empty.
    engine_ = std::move(engine);
    openedPath_ = file;
}

void TADOTable::InternalClose()
{
    engine_.reset();
    openedPath_.clear();
}

std::vector<TValue> TADOTable::InternalInsert(const std::vector<TValue>& values, std::int64_t& key)
{
    return engine_->Insert(values, key);
}

std::vector<TValue> TADOTable::InternalUpdate(std::int64_t key, const std::vector<TValue>& original,
                                              const std::vector<TValue>& current)
{
    return engine_->Update(key, original, current);
}

void TADOTable::InternalDelete(std::int64_t key, const std::vector<TValue>& original)
{
    engine_->Delete(key, original);
}

bool TADOTable::InternalReadRecord(std::int64_t key, std::vector<TValue>& values)
{
    return engine_->ReadRow(key, values);
}

void TADOTable::InternalRefresh(TRowStore& rows, const std::function<void(std::size_t)>& progress)
{
    engine_->ReadAll(rows, progress);
}

bool TADOTable::InternalLoadSlice(TRowStore& rows, std::size_t maxRows)
{
    // With no engine there is nothing left to read, so loading counts as finished.
    return !engine_ || engine_->ReadSlice(rows, maxRows);
}

void TADOTable::InternalEndLoad()
{
    if (engine_)
        engine_->EndRead();
}
