/*
 * Implements the helpers declared in the header: a scratch folder made with mkdtemp and removed
 * with everything in it, a second SQLite connection that runs statements and reads results back,
 * and a whole-file reader. Each TOtherConnection method prepares, steps and finalizes its own
 * statements on the one handle the constructor opens, so after construction they can be called in
 * any order. Failed statements in Exec and Text, and a failed prepare in Dump, throw
 * std::runtime_error with the SQL text attached.
 */
#include "SqliteTestSupport.h"

#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

TTempDir::TTempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the pattern must be a writable buffer;
    // std::string::data() gives a non-const pointer since C++17.
    std::string pattern = (std::filesystem::temp_directory_path() / "sqlite-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    // path_ takes the pattern after mkdtemp has filled in the unique name.
    path_ = pattern;
}

TTempDir::~TTempDir()
{
    // The error_code overloads keep the destructor from throwing; a failed step is simply ignored.
    std::error_code ignored;
    // Files made read-only by a test must not stop the clean-up.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_, ignored))
        std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

TOtherConnection::TOtherConnection(const std::string& path)
{
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK)
        throw std::runtime_error("cannot open " + path);
    // With this timeout, a lock held by the engine's own connection makes calls wait up to 3000 ms
    // instead of failing at once with SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 3000);
}

TOtherConnection::~TOtherConnection() { sqlite3_close_v2(db_); }

void TOtherConnection::Exec(const std::string& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        // The message is copied before sqlite3_free releases it; a null message becomes "unknown
        // error".
        const std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(sql + ": " + text);
    }
}

std::string TOtherConnection::Text(const std::string& sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    std::string out;
    const int rc = sqlite3_step(stmt);
    // Only the first row is read; a NULL cell has no text pointer, so out stays "".
    if (rc == SQLITE_ROW && sqlite3_column_text(stmt, 0))
        out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // The statement is finalized before the result code is checked, so the throw below leaks no
    // statement.
    sqlite3_finalize(stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    return out;
}

std::vector<std::string> TOtherConnection::Dump(const std::string& table)
{
    // Embedded double quotes are doubled, so a table named my"t is selected as "my""t".
    std::string quoted = "\"";
    for (char c : table)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    quoted += "\"";
    sqlite3_stmt* stmt = nullptr;
    // Ordering by rowid needs a table that has a rowid.
    const std::string sql = "SELECT * FROM " + quoted + " ORDER BY rowid";
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sql + ": " + sqlite3_errmsg(db_));
    std::vector<std::string> rows;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(stmt); ++c) {
            sqlite3_stmt* quote = nullptr;
            // Each cell is bound into a fresh SELECT quote(?1), so the text keeps its storage
            // class: integer 1 gives 1, text '1' gives '1', a blob gives X'00FF' and NULL gives
            // NULL.
            sqlite3_prepare_v2(db_, "SELECT quote(?1)", -1, &quote, nullptr);
            sqlite3_bind_value(quote, 1, sqlite3_column_value(stmt, c));
            sqlite3_step(quote);
            // A "|" goes before every cell except the first.
            row += (c ? "|" : "") + std::string(reinterpret_cast<const char*>(sqlite3_column_text(quote, 0)));
            sqlite3_finalize(quote);
        }
        rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
}

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // Streaming rdbuf copies every byte; if the file did not open, nothing is copied and "" comes
    // back.
    out << in.rdbuf();
    return out.str();
}
