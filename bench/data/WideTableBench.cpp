/*
 * Shared benchmark helpers: a steady-clock timer, a median of a sorted copy, a raw SQLite scan
 * that serves as the floor for an open, an opener for the "Wide" table through TADOTable, and a
 * journal-mode setter. Each SQLite helper opens and closes its own connection, so none of them
 * shares state with a TADOTable.
 */
#include "WideTableBench.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

double Seconds(const std::function<void()>& f)
{
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // With an even count this takes the upper of the two middle values: four samples give v[2].
    return v[v.size() / 2];
}

void BareScan(const std::string& path, const std::string& table)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\"").c_str(), -1, &stmt, nullptr);
    const int columns = sqlite3_column_count(stmt);
    std::size_t bytes = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int c = 0; c < columns; ++c)
            if (sqlite3_column_text(stmt, c))
                bytes += std::size_t(sqlite3_column_bytes(stmt, c));
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    // An empty table, or a failed open or prepare (no statement, so no columns or rows), leaves
    // `bytes` at zero.
    if (bytes == 0)
        std::puts("(empty scan)");
}

std::unique_ptr<TADOTable> OpenWide(const std::string& path, std::size_t firstRows)
{
    auto table = std::make_unique<TADOTable>();
    table->SetConnectionString(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + QString::fromStdString(path));
    table->SetTableName(QStringLiteral("Wide"));
    if (firstRows > 0)
        table->SetFirstReadRows(firstRows);
    table->Open();
    return table;
}

void SetJournalMode(const std::string& path, const char* mode)
{
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // Write-ahead-log mode is stored in the file, so it outlasts this connection; the benchmarks
    // set "delete" again when they finish.
    sqlite3_exec(db, (std::string("PRAGMA journal_mode=") + mode).c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}
