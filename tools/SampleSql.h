#pragma once
// Small SQL helpers shared by the sample writers.

#include <string>
#include <string_view>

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
