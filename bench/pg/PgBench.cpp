// The server engine against the server's own fastest paths, on a private
// server started for the run (tests/data/pg/pg-test-server.sh) and stopped
// at its end:
//  1. opening a table of N records (1,000,000 by default) as the window
//     does, every record read, against COPY "Cars" TO STDOUT of the same
//     table read by libpq;
//  2. one post (an update of one field through the engine: its own
//     transaction, the row found by its key and checked by its version)
//     against a bare single-row UPDATE round trip with the same durability
//     (a committed transaction, synchronous_commit as the server has it);
//  3. the first screen of records (the window's first read) of the N-record
//     table against that of a 100-record table.
// Prints the medians and their ratios.
//
// Usage: pg_bench [records]

#include "ADOTable.h"
#include "MedianMs.h"
#include "PgSample.h"
#include "PgStorage.h"

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

void Exec(PGconn* c, const std::string& sql)
{
    PGresult* r = PQexec(c, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "pg_bench: %s: %s", sql.c_str(), PQresultErrorMessage(r));
        std::exit(1);
    }
    PQclear(r);
}

std::size_t CopyOut(PGconn* c, const char* copy = "COPY \"Cars\" TO STDOUT")
{
    Exec(c, "SET search_path = big");
    PGresult* r = PQexec(c, copy);
    if (PQresultStatus(r) != PGRES_COPY_OUT) {
        std::fprintf(stderr, "pg_bench: COPY: %s", PQresultErrorMessage(r));
        std::exit(1);
    }
    PQclear(r);
    std::size_t lines = 0;
    char* buffer = nullptr;
    while (PQgetCopyData(c, &buffer, 0) > 0) {
        ++lines;
        PQfreemem(buffer);
    }
    while ((r = PQgetResult(c)))
        PQclear(r);
    return lines;
}

} // namespace

int main(int argc, char** argv)
{
    const long long records = argc > 1 ? std::atoll(argv[1]) : 1000000;
    const std::string info = "/tmp/cars-pg-bench.env";
    const std::string script = CARS_PG_SERVER_SCRIPT;
    if (std::system(("bash '" + script + "' start " + info).c_str()) != 0) {
        std::fprintf(stderr, "pg_bench: the private server did not start\n");
        return 1;
    }
    std::map<std::string, std::string> values;
    {
        std::ifstream in(info);
        for (std::string line; std::getline(in, line);)
            if (const std::size_t eq = line.find('='); eq != std::string::npos)
                values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    const std::string base = "postgresql:///" + values["PGTEST_DB"] + "?host=" + values["PGTEST_SOCKET"] +
                             "&port=" + values["PGTEST_PORT"] + "&user=" + values["PGTEST_USER"];
    const std::string big = base + "&options=-csearch_path%3Dbig";
    const std::string small = base + "&options=-csearch_path%3Dsmall";
    PGconn* c = PQconnectdb(base.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "pg_bench: %s", PQerrorMessage(c));
        return 1;
    }
    Exec(c, "CREATE SCHEMA big; CREATE SCHEMA small");
    Exec(c, "SET search_path = big");
    WritePgCars(c, records);
    Exec(c, "SET search_path = small");
    WritePgCars(c, 100);
    Exec(c, "VACUUM ANALYZE big.\"Cars\"");
    std::printf("PostgreSQL server: %s; %lld records\n", PQparameterStatus(c, "server_version"), records);

    // 1. Opening every record.
    const double copyMs = MedianMs(3, [&] {
        if (CopyOut(c) != std::size_t(records))
            std::fprintf(stderr, "pg_bench: COPY gave a wrong count\n");
    });
    const double openMs = MedianMs(3, [&] {
        TADOTable table;
        table.SetDatabaseFile(QString::fromStdString(big));
        table.SetTableName(QStringLiteral("Cars"));
        table.Open();
        if (table.RecordCount() != records)
            std::fprintf(stderr, "pg_bench: the table gave a wrong count\n");
    });
    std::printf("open %lld records: %.1f ms; COPY TO STDOUT read by libpq: %.1f ms; ratio %.2f (goal <= 1.5)\n",
                records, openMs, copyMs, openMs / copyMs);
    // Where the time goes: the engine's read alone, and the server's part
    // of it (the engine's COPY statement read by libpq, nothing decoded).
    const double engineMs = MedianMs(3, [&] {
        auto engine = OpenPgStorage(big);
        engine->OpenTable("Cars");
        TRowStore rows;
        engine->ReadAll(rows);
    });
    const double statementMs = MedianMs(3, [&] {
        Exec(c, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SET LOCAL enable_sort = off");
        CopyOut(c, "COPY (SELECT ctid, xmin, * FROM \"Cars\" ORDER BY \"ID\") TO STDOUT");
        Exec(c, "ROLLBACK");
    });
    std::printf("  of which: the engine's read %.1f ms; its statement read by libpq %.1f ms\n", engineMs,
                statementMs);

    // 2. One post against a bare UPDATE.
    {
        auto engine = OpenPgStorage(big);
        engine->OpenTable("Cars");
        TRowStore rows;
        engine->BeginRead(rows);
        engine->ReadSlice(rows, 100);
        engine->EndRead();
        int n = 0;
        const double postMs = MedianMs(301, [&] {
            const std::size_t row = std::size_t(n % 50);
            std::vector<TValue> changed = rows.GetRow(row);
            changed[4] = TValue::Text(std::to_string(1000 + ++n) + ".5000");
            rows.SetRow(row, engine->Update(rows.Key(row), rows.GetRow(row), changed));
        });
        Exec(c, "SET search_path = big");
        const double bareMs = MedianMs(301, [&] {
            const std::string price = std::to_string(2000 + ++n) + ".50";
            const std::string id = std::to_string(51 + n % 50);
            const char* params[] = {price.c_str(), id.c_str()};
            PGresult* r = PQexecParams(c, "UPDATE \"Cars\" SET \"Price\" = $1::numeric::money WHERE \"ID\" = $2", 2,
                                       nullptr, params, nullptr, nullptr, 0);
            if (PQresultStatus(r) != PGRES_COMMAND_OK)
                std::fprintf(stderr, "pg_bench: %s", PQresultErrorMessage(r));
            PQclear(r);
        });
        std::printf("one post: %.3f ms; bare single-row UPDATE: %.3f ms; ratio %.2f (goal <= 1.2)\n", postMs,
                    bareMs, postMs / bareMs);
    }

    // 3. The first screen.
    const auto firstScreen = [](const std::string& uri) {
        return MedianMs(21, [&] {
            TADOTable table;
            table.SetDatabaseFile(QString::fromStdString(uri));
            table.SetTableName(QStringLiteral("Cars"));
            table.SetFirstReadRows(200);
            table.Open();
        });
    };
    const double smallMs = firstScreen(small);
    const double bigMs = firstScreen(big);
    std::printf("first screen of %lld records: %.2f ms; of 100 records: %.2f ms; ratio %.2f (goal <= 1.2)\n",
                records, bigMs, smallMs, bigMs / smallMs);

    PQfinish(c);
    std::system(("bash '" + script + "' stop " + info).c_str());
    return 0;
}
