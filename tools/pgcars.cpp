// pgcars [--rows N] <address>
// Writes the sample table "Cars" into the database a server address
// ("postgresql://user@host/dbname", or any libpq connection string) names,
// replacing a table of that name: the sample's 43 cars, or N rows that
// repeat them. libpq's usual sources (PG* variables, ~/.pgpass) apply.
// Exit status 0 on success, 1 when the table cannot be written, 2 for a
// wrong command line.

#include "PgSample.h"

#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

int main(int argc, char** argv)
{
    std::int64_t rows = 0;
    std::string address;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--rows" && i + 1 < argc) {
            rows = std::atoll(argv[++i]);
        } else if (address.empty() && !arg.empty() && arg[0] != '-') {
            address = arg;
        } else {
            std::fputs("usage: pgcars [--rows N] <address>\n", stderr);
            return 2;
        }
    }
    if (address.empty()) {
        std::fputs("usage: pgcars [--rows N] <address>\n", stderr);
        return 2;
    }
    PGconn* c = PQconnectdb(address.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "pgcars: %s", PQerrorMessage(c));
        PQfinish(c);
        return 1;
    }
    try {
        WritePgCars(c, rows);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "pgcars: %s\n", e.what());
        PQfinish(c);
        return 1;
    }
    PQfinish(c);
    return 0;
}
