#pragma once

#include "StorageEngine.h"

#include <memory>
#include <string>

// Opens `path` with the engine that recognises its content (SQLite or
// Access/Jet). Throws EDatabaseError naming the file and the reason when it
// is missing, is a folder, is no regular file (a FIFO, socket or device),
// cannot be read, or is no database we know.
std::unique_ptr<TStorageEngine> OpenStorage(const std::string& path);
