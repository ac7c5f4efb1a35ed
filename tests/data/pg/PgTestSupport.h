#pragma once
// The private server the tests start (pg-test-server.sh, a CTest fixture)
// and a connection of the tests' own to it, made with libpq directly, to
// set tables up and to read back what the program wrote.

#include <libpq-fe.h>

#include <string>
#include <vector>

namespace pgtest {

struct TServer {
    std::string socket, port, user, db, pwUser, password, script, info;
};

// The server described by the file the fixture wrote; fails the test
// program (aborts) when there is none: a test that needs the server must
// not pass without it.
const TServer& Server();

// "postgresql:///cars_test?host=...&port=...&user=..." plus `extra`
// parameters ("&application_name=x").
std::string Uri(const std::string& extra = {});

// A connection of the tests' own.
class TSql
{
public:
    TSql();
    ~TSql();
    TSql(const TSql&) = delete;
    TSql& operator=(const TSql&) = delete;
    // Runs `sql`; throws std::runtime_error with the server's message.
    void Exec(const std::string& sql);
    // The first column of every row, NULL as "<null>".
    std::vector<std::string> Column(const std::string& sql);
    // The first cell.
    std::string Value(const std::string& sql);
    PGconn* Raw() const { return conn_; }

private:
    PGconn* conn_ = nullptr;
};

// The server processes whose application_name is `name`.
std::vector<int> BackendPids(const std::string& name);

// Stops and starts the server again (every connection is closed).
void RestartServer();

} // namespace pgtest
