#pragma once

#include "StorageEngine.h"

#include <memory>
#include <string>

// Opens `path` with the engine that recognises its content (SQLite or
// Access/Jet). Throws EDatabaseError naming the file and the reason when it
// is missing, is a folder, is no regular file (a FIFO, socket or device),
// cannot be read, or is no database we know.
//
// A server address ("postgresql://..." or "postgres://...") opens the
// server's engine instead (PgStorage.h); `commandTimeoutMs` limits how long
// each of its statements may wait for the server.
std::unique_ptr<TStorageEngine> OpenStorage(const std::string& path, int commandTimeoutMs = 30000);

// True when `path` is a server address rather than a file.
bool IsServerPath(const std::string& path);
