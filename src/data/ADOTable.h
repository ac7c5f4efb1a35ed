#pragma once
// TADOTable: a table of a database file opened as a client-side static copy.
// Opening reads every record into memory (or the first ones, the rest
// later: SetFirstReadRows); each post, insert and delete is
// sent to the file at once through the storage engine that recognised it
// (SQLite or Access/Jet), with optimistic locking.

#include "DataSet.h"
#include "StorageEngine.h"

#include <QString>

#include <memory>

enum TCursorType { ctUnspecified = 0, ctOpenForwardOnly = 1, ctKeyset = 2, ctDynamic = 3, ctStatic = 4 };
enum TCursorLocation { clUseServer = 0, clUseClient = 1 };
enum TLockType { ltUnspecified = 0, ltReadOnly = 1, ltPessimistic = 2, ltOptimistic = 3, ltBatchOptimistic = 4 };

class TADOTable : public TDataSet
{
public:
    TADOTable();
    ~TADOTable() override;

    // "Provider=...;Data Source=.\cars.mdb;..." - only Data Source is used.
    const QString& ConnectionString() const { return connectionString_; }
    // REQUIRES: the table is closed (EDatabaseError otherwise).
    void SetConnectionString(const QString& connectionString);
    // A database file to open instead of the one the connection string
    // names, taken exactly as it is: never read as a connection string (it
    // may hold ';', '=' or '"'), '\' not taken for a separator, a relative
    // path left relative, so that messages name it as given. Empty (the
    // default): the connection string's Data Source.
    // REQUIRES: the table is closed (EDatabaseError otherwise).
    const QString& DatabaseFile() const { return databaseFile_; }
    void SetDatabaseFile(const QString& path);
    // Matched without regard to letter case when the table opens.
    const QString& TableName() const { return tableName_; }
    void SetTableName(const QString& tableName);

    // Stored settings; the table always works as a static client cursor with
    // optimistic locking.
    TCursorType CursorType() const { return cursorType_; }
    void SetCursorType(TCursorType type) { cursorType_ = type; }
    TCursorLocation CursorLocation() const { return clUseClient; }
    TLockType LockType() const { return ltOptimistic; }

    bool CanModify() const override;
    // Names the file when its storage is read-only, or says why the table
    // itself cannot be changed (a view, a table without any key).
    std::string CannotModifyMessage() const override;

    // How many records opening reads before the table is active: 0 (the
    // default) reads every record; otherwise the rest is read later, in
    // slices (TDataSet::LoadSlice, LoadAll), from the same read: in a
    // write-ahead-log SQLite file one snapshot, elsewhere short reads in the
    // file's order (see the storage engines).
    std::size_t FirstReadRows() const { return firstReadRows_; }
    void SetFirstReadRows(std::size_t rows) { firstReadRows_ = rows; }

    // How long one statement may wait for a database server, in seconds
    // (30 by default); taken when the table opens. Files do not use it.
    int CommandTimeout() const { return commandTimeout_; }
    void SetCommandTimeout(int seconds) { commandTimeout_ = seconds; }

    // DatabaseFile() when set; else the file the connection string names,
    // resolved against the current directory.
    QString DatabasePath() const;
    // The file the open table was read from: DatabasePath(), or the one file
    // of its folder whose name matches it without regard to letter case
    // when DatabasePath() names nothing. Empty while the table is closed.
    const QString& OpenedPath() const { return openedPath_; }

protected:
    void InternalOpen() override;
    void InternalClose() override;
    std::vector<TValue> InternalInsert(const std::vector<TValue>& values, std::int64_t& key) override;
    std::vector<TValue> InternalUpdate(std::int64_t key, const std::vector<TValue>& original,
                                       const std::vector<TValue>& current) override;
    void InternalDelete(std::int64_t key, const std::vector<TValue>& original) override;
    void InternalRefresh(TRowStore& rows, const std::function<void(std::size_t)>& progress) override;
    bool InternalReadRecord(std::int64_t key, std::vector<TValue>& values) override;
    bool InternalLoadSlice(TRowStore& rows, std::size_t maxRows) override;
    void InternalEndLoad() override;

private:
    QString connectionString_;
    QString databaseFile_;
    QString tableName_;
    TCursorType cursorType_ = ctStatic;
    std::unique_ptr<TStorageEngine> engine_;
    QString openedPath_;
    std::size_t firstReadRows_ = 0;
    int commandTimeout_ = 30;
};
