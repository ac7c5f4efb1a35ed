#pragma once
// Small SQL helpers shared by the sample writers.

#include "SampleData.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

// `name` as an SQL identifier: in double quotes, embedded quotes doubled.
inline std::string QuoteName(std::string_view name)
{
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// The name to hand to sqlite3_open_v2 for the file `path`. This SQLite build
// reads names starting with "file:" as URIs; "./" keeps such a name a path.
inline std::string SqliteFileName(const std::string& path)
{
    return path.rfind("file:", 0) == 0 ? "./" + path : path;
}

// Writes one table of a sample file: opens (or creates) the file, with its
// folder, without flushing, creates the table and prepares its INSERT.
// Every failure throws std::runtime_error naming the file.
class TWriter
{
public:
    explicit TWriter(const std::string& path) : path_(path)
    {
        const auto parent = std::filesystem::path(path).parent_path();
        std::error_code ignored;
        if (!parent.empty())
            std::filesystem::create_directories(parent, ignored);
        if (sqlite3_open_v2(SqliteFileName(path).c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
            Fail();
        Exec("PRAGMA synchronous=OFF");
    }
    ~TWriter()
    {
        sqlite3_finalize(stmt_);
        sqlite3_close_v2(db_);
    }
    TWriter(const TWriter&) = delete;
    TWriter& operator=(const TWriter&) = delete;

    void Exec(const std::string& sql)
    {
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK)
            Fail();
    }

    // Creates `table` with `columns` and prepares an INSERT of every column
    // but those with `skip` in their definition.
    void CreateTable(const std::string& table, const std::vector<TSampleColumn>& columns, std::string_view skip)
    {
        std::string create, names, slots;
        for (const auto& column : columns) {
            create += (create.empty() ? "" : ", ") + QuoteName(column.name) + " " + column.definition;
            if (!skip.empty() && std::string_view(column.definition).find(skip) != std::string_view::npos)
                continue;
            names += (names.empty() ? "" : ", ") + QuoteName(column.name);
            slots += slots.empty() ? "?" : ", ?";
        }
        Exec("DROP TABLE IF EXISTS " + QuoteName(table));
        Exec("CREATE TABLE " + QuoteName(table) + " (" + create + ")");
        const std::string insert = "INSERT INTO " + QuoteName(table) + " (" + names + ") VALUES (" + slots + ")";
        if (sqlite3_prepare_v2(db_, insert.c_str(), -1, &stmt_, nullptr) != SQLITE_OK)
            Fail();
    }

    sqlite3_stmt* Insert() const { return stmt_; }

    void Step()
    {
        if (sqlite3_step(stmt_) != SQLITE_DONE)
            Fail();
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }

    [[noreturn]] void Fail() const
    {
        throw std::runtime_error("Cannot write '" + path_ + "': "
                                 + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
    }

private:
    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};
