// A libpq connection driven without blocking: a statement is sent with
// PQsendQuery(Params) and its answer awaited with poll() up to the command
// timeout, so that a server that stopped answering (a dead network, a
// stopped process) is given up on after that time instead of holding the
// window. The socket also has TCP keepalives and a TCP user timeout, so that
// the kernel notices a dead peer of an idle or a sending connection.
//
// Passwords: an address that holds one is refused before it is parsed, so
// that no message can quote it; libpq finds a password in ~/.pgpass (or the
// file PGPASSFILE names), the service file or PGPASSWORD. Messages name the
// user, host, port and database only.

#include "PgConnection.h"

#include <libpq-fe.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string FirstLine(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    const std::size_t nl = text.find('\n');
    if (nl != std::string::npos)
        text.resize(nl);
    // libpq starts its texts with where it tried ("connection to server on
    // socket ... failed: "); the message says where itself.
    const std::size_t failed = text.find(" failed: ");
    if (text.rfind("connection to server", 0) == 0 && failed != std::string::npos)
        text = text.substr(failed + 9);
    return text;
}

// True when the address carries a password: "scheme://user:secret@host"
// or a "password=" parameter.
bool HoldsPassword(const std::string& uri)
{
    const std::size_t scheme = uri.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = uri.find_first_of("/?", start);
    const std::string authority = uri.substr(start, end == std::string::npos ? std::string::npos : end - start);
    const std::size_t at = authority.rfind('@');
    if (at != std::string::npos && authority.substr(0, at).find(':') != std::string::npos)
        return true;
    const std::size_t query = uri.find('?');
    if (query == std::string::npos)
        return false;
    std::string params = uri.substr(query + 1);
    std::transform(params.begin(), params.end(), params.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    std::size_t pos = 0;
    while (pos <= params.size()) {
        if (params.compare(pos, 9, "password=") == 0)
            return true;
        const std::size_t amp = params.find('&', pos);
        if (amp == std::string::npos)
            break;
        pos = amp + 1;
    }
    return false;
}

const char* kSessionSetup =
    "SET DateStyle = 'ISO, YMD'; SET TimeZone = 'UTC'; SET extra_float_digits = 1; "
    "SET bytea_output = 'hex'; SET IntervalStyle = 'postgres'; SET lc_monetary = 'C'";

} // namespace

bool IsServerAddress(const std::string& text)
{
    return text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0;
}

// ---------------------------------------------------------------- results

void TPgResult::Clear(pg_result* result) { PQclear(result); }
int TPgResult::Rows() const { return result_ ? PQntuples(result_.get()) : 0; }
int TPgResult::Columns() const { return result_ ? PQnfields(result_.get()) : 0; }
bool TPgResult::IsNull(int row, int column) const { return PQgetisnull(result_.get(), row, column) != 0; }
std::string_view TPgResult::Text(int row, int column) const
{
    return {PQgetvalue(result_.get(), row, column), std::size_t(PQgetlength(result_.get(), row, column))};
}

std::string ServerMessage(pg_result* result)
{
    const char* primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
    std::string message = primary ? primary : FirstLine(PQresultErrorMessage(result));
    if (!message.empty())
        message[0] = char(std::toupper(static_cast<unsigned char>(message[0])));
    if (!message.empty() && message.back() != '.')
        message += '.';
    for (const int field : {PG_DIAG_MESSAGE_DETAIL, PG_DIAG_MESSAGE_HINT}) {
        if (const char* more = PQresultErrorField(result, field)) {
            message += std::string(" ") + more;
            if (message.back() != '.')
                message += '.';
        }
    }
    return message;
}

// ---------------------------------------------------------------- connection

TPgConnection::TPgConnection(const std::string& uri, const TPgSettings& settings) : settings_(settings)
{
    if (HoldsPassword(uri))
        throw EDatabaseError("The server address holds a password, which this program does not take on the "
                             "command line (other users of this computer could read it there). Put the password "
                             "in ~/.pgpass (or the file PGPASSFILE names) and give the address without it.");
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(uri.c_str(), &error);
    if (!options) {
        std::string reason = error ? FirstLine(error) : "it cannot be read";
        PQfreemem(error);
        throw EDatabaseError("The server address is not valid: " + reason + ".");
    }
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (o->val && std::strcmp(o->keyword, "client_encoding") != 0) {
            keys_.emplace_back(o->keyword);
            values_.emplace_back(o->val);
        }
    }
    PQconninfoFree(options);
    const auto setDefault = [this](const char* key, const std::string& value) {
        if (std::find(keys_.begin(), keys_.end(), key) == keys_.end()) {
            keys_.emplace_back(key);
            values_.push_back(value);
        }
    };
    setDefault("connect_timeout", std::to_string(std::max(2, (settings_.commandTimeoutMs + 999) / 1000)));
    setDefault("keepalives", "1");
    setDefault("keepalives_idle", "10");
    setDefault("keepalives_interval", "5");
    setDefault("keepalives_count", "3");
    setDefault("tcp_user_timeout", std::to_string(settings_.commandTimeoutMs));
    setDefault("application_name", "cars-editor");
    keys_.emplace_back("client_encoding");
    values_.emplace_back("UTF8");
    Connect();
}

TPgConnection::~TPgConnection()
{
    Drop();
}

void TPgConnection::Connect()
{
    std::vector<const char*> keys, values;
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        keys.push_back(keys_[i].c_str());
        values.push_back(values_[i].c_str());
    }
    keys.push_back(nullptr);
    values.push_back(nullptr);
    PGconn* conn = PQconnectdbParams(keys.data(), values.data(), 0);
    if (!conn)
        throw EDatabaseError("Cannot connect to the database server: out of memory.");
    const std::string host = PQhost(conn) ? PQhost(conn) : "";
    const std::string port = PQport(conn) ? PQport(conn) : "";
    const std::string db = PQdb(conn) ? PQdb(conn) : "";
    const std::string user = PQuser(conn) ? PQuser(conn) : "";
    where_ = "database '" + db + "' on host '" + host + "'" + (port.empty() ? "" : " (port " + port + ")");
    if (PQstatus(conn) != CONNECTION_OK) {
        const std::string reason = FirstLine(PQerrorMessage(conn));
        // PQconnectionNeedsPassword: the server asked for a password and
        // none was found.
        const bool noPassword = PQconnectionNeedsPassword(conn);
        PQfinish(conn);
        if (noPassword)
            throw EDatabaseError("The server asks a password of user '" + user + "' for " + where_ +
                                 ", and none is kept for it: put it in ~/.pgpass (or the file PGPASSFILE names).");
        if (reason.find("password authentication failed") != std::string::npos)
            throw EDatabaseError("The server refused the password of user '" + user + "' for " + where_ +
                                 ". Check the password kept for it in ~/.pgpass (or the file PGPASSFILE names).");
        throw EDatabaseError("Cannot connect to " + where_ + ": " + reason +
                             (reason.empty() || reason.back() == '.' ? "" : "."));
    }
    conn_ = conn;
    backendPid_ = PQbackendPID(conn_);
    PQsetnonblocking(conn_, 1);
    Exec(kSessionSetup);
}

bool TPgConnection::Ok() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

void TPgConnection::Reconnect()
{
    if (Ok())
        return;
    Drop();
    Connect();
}

void TPgConnection::Drop()
{
    if (copyBuffer_)
        PQfreemem(copyBuffer_);
    copyBuffer_ = nullptr;
    copying_ = false;
    if (conn_)
        PQfinish(conn_);
    conn_ = nullptr;
}

void TPgConnection::FailLost(const std::string& reason)
{
    Drop();
    throw EPgError("The connection to " + where_ + " was lost" + (reason.empty() ? "" : ": " + reason) +
                       (reason.empty() || reason.back() == '.' ? "" : "."),
                   TPgFailure::Lost);
}

bool TPgConnection::Wait(bool write, long long deadlineMs)
{
    pollfd fd{PQsocket(conn_), short(POLLIN | (write ? POLLOUT : 0)), 0};
    for (;;) {
        const long long left = deadlineMs - NowMs();
        if (left <= 0)
            return false;
        const int rc = ::poll(&fd, 1, int(std::min<long long>(left, 1000000)));
        if (rc > 0)
            return true;
        if (rc < 0 && errno != EINTR)
            return true;  // let libpq meet the error
    }
}

TPgResult TPgConnection::Exec(const std::string& sql, const TPgParams& params)
{
    if (!conn_)
        Reconnect();
    int sent;
    if (params.empty()) {
        sent = PQsendQuery(conn_, sql.c_str());
    } else {
        std::vector<const char*> values;
        values.reserve(params.size());
        for (const auto& p : params)
            values.push_back(p ? p->c_str() : nullptr);
        sent = PQsendQueryParams(conn_, sql.c_str(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0);
    }
    if (!sent)
        FailLost(FirstLine(PQerrorMessage(conn_)));
    return Collect(NowMs() + settings_.commandTimeoutMs);
}

void TPgConnection::FailTimeout()
{
    Drop();
    const int seconds = (settings_.commandTimeoutMs + 999) / 1000;
    throw EPgError("The server of " + where_ + " did not answer within " + std::to_string(seconds) +
                       (seconds == 1 ? " second" : " seconds") +
                       "; the connection was closed. Check the network and the server, then try again.",
                   TPgFailure::Timeout);
}

TPgResult TPgConnection::Collect(long long deadline)
{
    const auto timeout = [this]() { FailTimeout(); };
    // Send everything.
    for (;;) {
        const int flushed = PQflush(conn_);
        if (flushed < 0)
            FailLost(FirstLine(PQerrorMessage(conn_)));
        if (flushed == 0)
            break;
        if (!Wait(true, deadline))
            timeout();
        if (!PQconsumeInput(conn_))
            FailLost(FirstLine(PQerrorMessage(conn_)));
    }
    // Collect the results; the last one counts, the first error wins. A
    // COPY that starts sending rows ends the collection.
    TPgResult last;
    std::optional<TPgResult> error;
    for (;;) {
        while (!PQisBusy(conn_)) {
            PGresult* r = PQgetResult(conn_);
            if (!r) {
                if (PQstatus(conn_) != CONNECTION_OK)
                    FailLost(error ? ServerMessage(error->Raw()) : FirstLine(PQerrorMessage(conn_)));
                if (error) {
                    const char* state = PQresultErrorField(error->Raw(), PG_DIAG_SQLSTATE);
                    throw EPgError(ServerMessage(error->Raw()), TPgFailure::Statement, state ? state : "");
                }
                return last;
            }
            TPgResult result(r);
            const ExecStatusType status = PQresultStatus(r);
            if (status == PGRES_COPY_OUT) {
                copying_ = true;
                return result;
            }
            if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR) {
                if (!error)
                    error = result;
            } else {
                last = result;
            }
        }
        if (!Wait(false, deadline))
            timeout();
        if (!PQconsumeInput(conn_))
            FailLost(FirstLine(PQerrorMessage(conn_)));
    }
}

void TPgConnection::StartCopyOut(const std::string& sql)
{
    if (!conn_)
        Reconnect();
    if (!PQsendQuery(conn_, sql.c_str()))
        FailLost(FirstLine(PQerrorMessage(conn_)));
    Collect(NowMs() + settings_.commandTimeoutMs);
    if (!copying_)
        throw EPgError("The server sent no rows.", TPgFailure::Statement);
}

bool TPgConnection::NextCopyLine(std::string_view& line)
{
    if (copyBuffer_) {
        PQfreemem(copyBuffer_);
        copyBuffer_ = nullptr;
    }
    if (!copying_)
        return false;
    long long deadline = 0;  // set at the first wait: reading the clock a line costs
    for (;;) {
        const int length = PQgetCopyData(conn_, &copyBuffer_, 1);
        if (length > 0) {
            line = std::string_view(copyBuffer_, std::size_t(length));
            if (!line.empty() && line.back() == '\n')
                line.remove_suffix(1);
            return true;
        }
        if (length == 0) {
            if (deadline == 0)
                deadline = NowMs() + settings_.commandTimeoutMs;
            if (!Wait(false, deadline))
                FailTimeout();
            if (!PQconsumeInput(conn_))
                FailLost(FirstLine(PQerrorMessage(conn_)));
            continue;
        }
        // The end (-1) or a failure (-2): the statement's own result says.
        copying_ = false;
        if (length == -2)
            FailLost(FirstLine(PQerrorMessage(conn_)));
        Collect(NowMs() + settings_.commandTimeoutMs);
        return false;
    }
}
