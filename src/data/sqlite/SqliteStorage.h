#pragma once
// Storage engine for SQLite 3 files, our own format for "cars.mdb".

#include "StorageEngine.h"

#include <memory>
#include <string>
#include <string_view>

// True when `header` (the first bytes of a file) starts a SQLite 3 database.
bool LooksLikeSqlite(std::string_view header);

// Opens an existing SQLite file for reading and writing (read-only when the
// file cannot be written). Throws EDatabaseError naming the file and the
// reason when it cannot be opened.
//
// What the returned engine does beyond the TStorageEngine contract:
// - OpenTable switches the file to write-ahead logging (a setting kept in
//   the file); a file without the table is left untouched.
// - ReadAll gives each cell the storage class SQLite holds it in, so a
//   CURRENCY or DATE column may mix classes: whole amounts come back as
//   Integer, others as Float.
// - Update never writes the auto-increment (row id) column, which is the key
//   the caller finds the row by; generated columns are never written.
// - Insert leaves out null values, so column defaults apply.
// - A table without row ids (WITHOUT ROWID) opens read-only.
// - A write waits about three seconds for a lock held by another program,
//   then fails with a text saying the file is locked.
std::unique_ptr<TStorageEngine> OpenSqliteStorage(const std::string& path);
