#pragma once
// One connection to a database server through libpq, with the program's own
// limits: every statement waits at most the command timeout, and the socket
// has TCP keepalives and a TCP user timeout, so that the one-thread window
// never waits forever on a dead network.
//
// Every message names the host and the database, never a password.

#include "Exception.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

struct TPgSettings {
    // How long one statement may take, in milliseconds (30 s by default).
    int commandTimeoutMs = 30000;
};

// How a statement failed.
enum class TPgFailure {
    Statement,   // the server refused the statement (constraint, type, ...)
    Lost,        // the connection broke; the statement's outcome is unknown
    Timeout,     // no answer within the command timeout; the connection is dropped
};

class EPgError : public EDatabaseError
{
public:
    EPgError(const std::string& message, TPgFailure failure, std::string sqlState = {})
        : EDatabaseError(message), failure_(failure), sqlState_(std::move(sqlState)) {}
    TPgFailure Failure() const { return failure_; }
    const std::string& SqlState() const { return sqlState_; }

private:
    TPgFailure failure_;
    std::string sqlState_;
};

// A statement's result; rows and cells in text form.
class TPgResult
{
public:
    TPgResult() = default;
    explicit TPgResult(pg_result* result) : result_(result, &Clear) {}
    int Rows() const;
    int Columns() const;
    bool IsNull(int row, int column) const;
    // The cell's text; valid while this result lives.
    std::string_view Text(int row, int column) const;
    pg_result* Raw() const { return result_.get(); }

private:
    static void Clear(pg_result* result);
    std::shared_ptr<pg_result> result_;
};

using TPgParams = std::vector<std::optional<std::string>>;

// True when `text` is a server address this program opens: it starts with
// "postgresql://" or "postgres://".
bool IsServerAddress(const std::string& text);

class TPgConnection
{
public:
    // Connects to the server the address `uri` names. libpq's usual sources
    // (PG* environment variables, ~/.pgpass, the service file) fill in what
    // the address leaves out. Throws EDatabaseError: an address holding a
    // password is refused before anything is sent; a server that cannot be
    // reached or refuses the login gets one clear message naming the host
    // and database.
    TPgConnection(const std::string& uri, const TPgSettings& settings);
    ~TPgConnection();
    TPgConnection(const TPgConnection&) = delete;
    TPgConnection& operator=(const TPgConnection&) = delete;

    // Runs one statement with text parameters (nullopt: NULL). Throws
    // EPgError: Statement with the server's message, Lost or Timeout (the
    // connection is then closed; Reconnect opens it again).
    TPgResult Exec(const std::string& sql, const TPgParams& params = {});
    // Streams the rows of `sql` ("COPY (SELECT ...) TO STDOUT"): sends it
    // and waits until the server starts sending rows. NextCopyLine then
    // gives one line at a time, without its line end, valid until the next
    // call; false once every line came (the statement is then over). Each
    // wait for the server is limited by the command timeout. Throws as Exec.
    void StartCopyOut(const std::string& sql);
    bool NextCopyLine(std::string_view& line);
    // True between StartCopyOut and the end of its lines.
    bool Copying() const { return copying_; }
    // True while the connection works, as far as the client knows.
    bool Ok() const;
    // Opens the connection again when it is closed or broken; throws as the
    // constructor does.
    void Reconnect();
    // Closes the connection at once (the server ends what it was doing
    // and rolls back an open transaction).
    void Drop();
    // The server process serving this connection (0 when closed); the last
    // one it had, after Drop().
    int BackendPid() const { return backendPid_; }

    // "database 'cars' on host 'db1' (port 5432)", for messages.
    const std::string& Where() const { return where_; }
    const TPgSettings& Settings() const { return settings_; }
    void SetCommandTimeout(int ms) { settings_.commandTimeoutMs = ms; }

private:
    void Connect();
    [[noreturn]] void FailLost(const std::string& reason);
    // Waits for the socket to be readable (and writable when `write`)
    // until `deadlineMs` (a steady clock in ms); false on timeout.
    bool Wait(bool write, long long deadlineMs);

    std::vector<std::string> keys_, values_;  // the connection's parameters
    TPgSettings settings_;
    // Throws the timeout's EPgError after closing the connection.
    [[noreturn]] void FailTimeout();
    // Collects the results of the statement sent; throws its error.
    TPgResult Collect(long long deadlineMs);

    pg_conn* conn_ = nullptr;
    bool copying_ = false;
    char* copyBuffer_ = nullptr;   // the last line NextCopyLine gave
    int backendPid_ = 0;
    std::string where_;
};

// The server's message of a failed result: its primary text, then its
// detail and hint when there are any.
std::string ServerMessage(pg_result* result);
