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
std::unique_ptr<TStorageEngine> OpenSqliteStorage(const std::string& path);
