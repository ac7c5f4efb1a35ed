#pragma once
// Storage engine for genuine Access 97-2003 (Jet 3 and Jet 4) files, read
// only, over libmdb.

#include "StorageEngine.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// True when `header` (the first bytes of a file) starts a Jet database.
// Access 2007 and later files (the ACE engine) count too, so that opening
// one gives this engine's clear refusal instead of "not a database".
bool LooksLikeJet(std::string_view header);

// Opens a Jet file for reading; every write is refused. Throws EDatabaseError
// naming the file and the reason when it is damaged, encrypted or protected
// by a database password.
std::unique_ptr<TStorageEngine> OpenJetStorage(const std::string& path);

// The names of the user tables of a Jet file (system tables left out), in
// the order of its catalog. Throws like OpenJetStorage.
std::vector<std::string> ListJetTables(const std::string& path);
