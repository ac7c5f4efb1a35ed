/*
 * Reads the test server's connection details once, from the key=value file the fixture wrote, and
 * builds from them both the URI the engine opens and the libpq connection string of the tests' own
 * TSql. TSql runs statements and reads first columns, to set tables up and to check what the
 * program stored. BackendPids looks server processes up by application name through a fresh TSql,
 * and RestartServer runs the fixture's script with "restart". Each of these goes through Server()
 * first, so a missing file ends the program before anything connects.
 */
#include "PgTestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

namespace pgtest {

const TServer& Server()
{
    // A function-local static filled by a lambda: the file is read on the first call only, every
    // later call returns the same TServer, and C++11 makes that first initialisation thread-safe.
    static const TServer server = [] {
        std::ifstream in(CARS_PG_TEST_INFO);
        if (!in) {
            std::fprintf(stderr, "The test server is not running: no %s (the fixture pg_server_start failed).\n",
                         CARS_PG_TEST_INFO);
            std::abort();
        }
        std::map<std::string, std::string> values;
        // Each line is split at its first '=', so a value may itself contain '='. Lines without
        // one are ignored, and a repeated key keeps its last value.
        for (std::string line; std::getline(in, line);) {
            const std::size_t eq = line.find('=');
            if (eq != std::string::npos)
                values[line.substr(0, eq)] = line.substr(eq + 1);
        }
        TServer s;
        // operator[] gives an empty string for a key the file lacks, so a missing entry becomes an
        // empty field, not an error.
        s.socket = values["PGTEST_SOCKET"];
        s.port = values["PGTEST_PORT"];
        s.user = values["PGTEST_USER"];
        s.db = values["PGTEST_DB"];
        s.pwUser = values["PGTEST_PWUSER"];
        s.password = values["PGTEST_PASSWORD"];
        s.script = CARS_PG_TEST_SCRIPT;
        s.info = CARS_PG_TEST_INFO;
        return s;
    }();
    return server;
}

std::string Uri(const std::string& extra)
{
    const TServer& s = Server();
    // `extra` is appended as it is, so it must begin with '&'.
    return "postgresql:///" + s.db + "?host=" + s.socket + "&port=" + s.port + "&user=" + s.user + extra;
}

TSql::TSql()
{
    const TServer& s = Server();
    const std::string info = "host=" + s.socket + " port=" + s.port + " user=" + s.user + " dbname=" + s.db;
    conn_ = PQconnectdb(info.c_str());
    if (PQstatus(conn_) != CONNECTION_OK)
        throw std::runtime_error(std::string("test connection: ") + PQerrorMessage(conn_));
    // Fixes time zone, date style and monetary locale for this session, so the ::text values the
    // tests compare do not depend on the server's defaults.
    Exec("SET TimeZone = 'UTC'; SET DateStyle = 'ISO, YMD'; SET lc_monetary = 'C'");
}

TSql::~TSql() { PQfinish(conn_); }

void TSql::Exec(const std::string& sql)
{
    // Status and message are copied out before PQclear frees the result. Both a command result and
    // a row result count as success, so Exec also accepts a SELECT. For a string of several
    // statements, PQexec reports the last one's result.
    PGresult* r = PQexec(conn_, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    const std::string error = PQresultErrorMessage(r);
    PQclear(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK)
        throw std::runtime_error(sql + ": " + error);
}

std::vector<std::string> TSql::Column(const std::string& sql)
{
    PGresult* r = PQexec(conn_, sql.c_str());
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string error = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(sql + ": " + error);
    }
    std::vector<std::string> values;
    for (int i = 0; i < PQntuples(r); ++i)
        values.push_back(PQgetisnull(r, i, 0) ? "<null>" : PQgetvalue(r, i, 0));
    PQclear(r);
    return values;
}

std::string TSql::Value(const std::string& sql)
{
    const std::vector<std::string> values = Column(sql);
    // No row throws, rather than returning "", so a missing row cannot pass for an empty value.
    if (values.empty())
        throw std::runtime_error(sql + ": no row");
    return values.front();
}

std::vector<int> BackendPids(const std::string& name)
{
    TSql sql;
    std::vector<int> pids;
    for (const std::string& pid :
         sql.Column("SELECT pid FROM pg_stat_activity WHERE application_name = '" + name + "'"))
        pids.push_back(std::atoi(pid.c_str()));
    return pids;
}

void RestartServer()
{
    // The script and info paths are single-quoted for the shell; any nonzero status from system()
    // throws.
    const std::string command = "bash '" + Server().script + "' restart '" + Server().info + "'";
    if (std::system(command.c_str()) != 0)
        throw std::runtime_error("the test server did not restart");
}

} // namespace pgtest
