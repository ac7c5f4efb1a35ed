// The benchmark table: many rows of made-up but plausible values in ten
// columns of mixed types. Values come from a small xorshift generator so
// that a seed always gives the same table on every machine.
//
// Column by column: ID (row id), Name (two words, 8 to 30 characters),
// Country (one of eight), Price (currency with cents), Quantity (0 to
// 9999), Weight (a double), Description (0 to 200 characters, one row in
// twenty NULL), Made (a date "YYYY-MM-DD"), Available (0 or 1) and Code
// (eight letters and digits).

#include "SampleData.h"
#include "SampleSql.h"

#include <sqlite3.h>

#include <filesystem>
#include <stdexcept>

namespace {

class TRandom
{
public:
    explicit TRandom(std::uint32_t seed) : state_(seed ? seed : 1) {}
    std::uint32_t Next()
    {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // A number from 0 to n - 1.
    std::uint32_t Below(std::uint32_t n) { return Next() % n; }

private:
    std::uint32_t state_;
};

constexpr const char* kWords[] = {
    "alpine", "brass", "cedar", "delta", "ember", "falcon", "garnet", "harbor", "indigo", "juniper",
    "kestrel", "lumen", "meadow", "nimbus", "onyx", "pepper", "quartz", "raven", "sierra", "tundra",
};
constexpr const char* kCountries[] = {
    "Germany", "France", "USA", "Japan", "Italy", "United Kingdom", "Sweden", "Korea",
};
constexpr char kCodeChars[] = "ABCDEFGHJKLMNPQRSTUVWXYZ0123456789";

std::string Words(TRandom& random, std::size_t length)
{
    std::string text;
    while (text.size() < length) {
        if (!text.empty())
            text += ' ';
        text += kWords[random.Below(std::size(kWords))];
    }
    text.resize(length);
    return text;
}

} // namespace

void WriteWideTable(const std::string& path, const std::string& tableName, std::int64_t rows, std::uint32_t seed)
{
    TWriter writer(path);
    writer.Exec("BEGIN");
    writer.CreateTable(tableName, WideTableColumns(), {});
    sqlite3_stmt* insert = writer.Insert();

    TRandom random(seed);
    char date[11];
    char code[9] = {};
    for (std::int64_t row = 1; row <= rows; ++row) {
        const std::string name = Words(random, 8 + random.Below(23));
        const std::string description = Words(random, random.Below(201));
        const unsigned year = 1990 + random.Below(35), month = 1 + random.Below(12), day = 1 + random.Below(28);
        date[0] = char('0' + year / 1000);
        date[1] = char('0' + year / 100 % 10);
        date[2] = char('0' + year / 10 % 10);
        date[3] = char('0' + year % 10);
        date[4] = '-';
        date[5] = char('0' + month / 10);
        date[6] = char('0' + month % 10);
        date[7] = '-';
        date[8] = char('0' + day / 10);
        date[9] = char('0' + day % 10);
        date[10] = 0;
        for (int i = 0; i < 8; ++i)
            code[i] = kCodeChars[random.Below(sizeof kCodeChars - 1)];

        sqlite3_bind_int64(insert, 1, row);
        sqlite3_bind_text(insert, 2, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 3, kCountries[random.Below(std::size(kCountries))], -1, SQLITE_STATIC);
        sqlite3_bind_double(insert, 4, double(random.Below(50'000'000)) / 100.0);
        sqlite3_bind_int(insert, 5, int(random.Below(10'000)));
        sqlite3_bind_double(insert, 6, double(random.Next()) / 1000.0 + 0.125);
        if (random.Below(20) == 0)
            sqlite3_bind_null(insert, 7);
        else
            sqlite3_bind_text(insert, 7, description.c_str(), int(description.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 8, date, 10, SQLITE_TRANSIENT);
        sqlite3_bind_int(insert, 9, int(random.Below(2)));
        sqlite3_bind_text(insert, 10, code, 8, SQLITE_TRANSIENT);
        writer.Step();
    }
    writer.Exec("COMMIT");
}
