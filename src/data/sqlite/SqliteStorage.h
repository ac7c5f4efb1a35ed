#pragma once
// Storage engine for SQLite 3 files, our own format for "cars.mdb".

#include "StorageEngine.h"

#include <memory>
#include <string>
#include <string_view>

// True when `header` (the first bytes of a file) starts a SQLite 3 database.
bool LooksLikeSqlite(std::string_view header);

// Opens an existing SQLite file for reading and writing (read-only when the
// file or its folder cannot be written). Throws EDatabaseError naming the file and the
// reason when it cannot be opened.
//
// What the returned engine does beyond the TStorageEngine contract:
// - The file keeps its journal mode: with a rollback journal every
//   acknowledged write is in the file itself.
// - Before every write the path must still name the file opened (device and
//   inode); a file deleted or replaced meanwhile refuses the write.
// - Before every read and write, a file that another program changed in
//   place since the engine's own last write (its size, modification or
//   change time moved) is opened again, so nothing read before is used:
//   a post meets the optimistic check against what the file holds now. A
//   table gone or with other fields then refuses reads and writes with a
//   text that says so.
// - ReadAll gives each cell the storage class SQLite holds it in, so a
//   CURRENCY or DATE column may mix classes: whole amounts come back as
//   Integer, others as Float.
// - Update never writes the auto-increment (row id) column, which is the key
//   the caller finds the row by; generated columns are never written.
// - Insert leaves out null values, so column defaults apply.
// - A read in slices (BeginRead, ReadSlice) of a write-ahead-log file runs
//   in one snapshot on a connection of its own: other programs' changes
//   made meanwhile do not show. In a rollback-journal file each slice is a
//   short read of its own in row id order: rows not read yet show other
//   programs' changes, and writes are never blocked by the read.
// - A table without row ids (WITHOUT ROWID) opens read-only.
// - A write waits about three seconds for a lock held by another program,
//   then fails with a text saying the file is locked.
std::unique_ptr<TStorageEngine> OpenSqliteStorage(const std::string& path);
