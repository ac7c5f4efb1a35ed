#pragma once
// Helpers for the SQLite engine's tests: a scratch folder, a second
// connection that plays "another program" on the same file, and a way to
// make permission bits count even when the tests run as root.

#include "FilePermissions.h"

#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

// A fresh folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TTempDir
{
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    // The path of `name` inside the folder (nothing is created).
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// A separate connection to a database file, as another program holds it.
// Creates the file when missing. Every failure throws std::runtime_error.
class TOtherConnection
{
public:
    explicit TOtherConnection(const std::string& path);
    ~TOtherConnection();
    TOtherConnection(const TOtherConnection&) = delete;
    TOtherConnection& operator=(const TOtherConnection&) = delete;

    // Runs one or more statements.
    void Exec(const std::string& sql);
    // The first column of the first row as text ("" when NULL or no row).
    std::string Text(const std::string& sql);
    // Every row of `table` in row id order, each cell as SQL's quote() shows
    // it (so 1, 1.5, 'a' and X'00' differ), cells joined by "|".
    std::vector<std::string> Dump(const std::string& table);

private:
    sqlite3* db_ = nullptr;
};

// The bytes of a file ("" when it cannot be read).
std::string FileBytes(const std::string& path);
