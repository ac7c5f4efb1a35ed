// The server storage engine: one connection for writes and single rows,
// one of its own for reads in slices.
//
// Reading streams the rows with COPY (SELECT ...) TO STDOUT in COPY's text
// format rather than fetching them through a cursor: the server and libpq
// take about three times as long to pass a million rows as FETCH results
// (row descriptions, one result object per fetch) as they take to stream
// them as COPY lines, and the stream is consumed a slice at a time all the
// same. Ending a read early closes its connection, which ends the
// statement; the next read opens a new one.
//
// Rows are told apart by keys the engine gives out itself: the index of an
// entry in refs_, which holds the row's ctid and version (xmin) as last
// seen, and the server's text of its primary key values (kept end to end in
// one arena, so a million rows cost a few bytes each beyond the row store).
//
// Writing. Each Insert, Update and Delete is BEGIN, one statement with
// RETURNING, COMMIT. The statement returns the row as stored (ctid, xmin,
// every column) and the transaction's id. An update and a delete find the
// row by its primary key, or its ctid, and by its xmin: no row means another
// program changed or deleted it (EUpdateConflict). A connection found broken
// by BEGIN is opened again and BEGIN sent again (nothing was sent yet that
// could change anything); one that breaks before COMMIT was sent leaves
// nothing behind (the server rolls the transaction back). One that breaks
// after COMMIT was sent leaves the outcome to the server: the engine opens a
// new connection and asks txid_status() about the transaction, ending the
// old server process first when the server still counts it as running.
// An insert whose outcome stays unknown is remembered: when it is posted
// again, the engine asks once more and, if it committed, gives back the row
// it made instead of inserting a second one.

#include "PgStorage.h"

#include "PgSchema.h"
#include "PgValues.h"

#include <chrono>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <thread>

namespace {

const std::string kNotSaved =
    " The change was not saved and stays in the window: post it again when the server can be reached.";
const std::string kOutcomeUnknown =
    " Whether the change was saved is not known: press Refresh when the server can be reached to see what it holds.";

struct TRowRef {
    std::uint32_t block = 0;
    std::uint16_t offset = 0;
    std::uint32_t xmin = 0;
    std::uint64_t keyAt = 0;     // in the key arena
    std::uint32_t keyLength = 0;
};

std::uint32_t ToU32(std::string_view text)
{
    std::uint32_t v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

// "(12,3)"
void ReadCtid(std::string_view text, TRowRef& ref)
{
    const std::size_t comma = text.find(',');
    if (text.size() < 5 || comma == std::string_view::npos)
        return;
    ref.block = ToU32(text.substr(1, comma - 1));
    ref.offset = std::uint16_t(ToU32(text.substr(comma + 1, text.size() - comma - 2)));
}

std::string CtidText(const TRowRef& ref)
{
    return "(" + std::to_string(ref.block) + "," + std::to_string(ref.offset) + ")";
}

enum class TOutcome { Committed, Aborted, Unknown };

// A commit whose outcome the server could not be asked about.
class EOutcomeUnknown : public EServerUnreachable
{
public:
    using EServerUnreachable::EServerUnreachable;
};

class TPgStorage final : public TStorageEngine
{
public:
    TPgStorage(const std::string& uri, const TPgSettings& settings)
        : uri_(uri), settings_(settings), conn_(uri, settings) {}
    ~TPgStorage() override { EndRead(); }

    bool IsReadOnly() const override { return table_ && (table_->isView || !table_->canUpdate); }
    std::string WhyReadOnly() const override;
    TTableSchema OpenTable(const std::string& tableName) override;
    void BeginRead(TRowStore& rows) override;
    bool ReadSlice(TRowStore& rows, std::size_t maxRows) override;
    void EndRead() override;
    bool Reading() const override { return reading_; }
    std::vector<TValue> Insert(const std::vector<TValue>& values, std::int64_t& key) override;
    std::vector<TValue> Update(std::int64_t key, const std::vector<TValue>& original,
                               const std::vector<TValue>& current) override;
    void Delete(std::int64_t key, const std::vector<TValue>& original) override;
    bool ReadRow(std::int64_t key, std::vector<TValue>& values) override;

private:
    const TPgTable& Table() const;
    void RequireWritable() const;
    void SetRef(TRowRef& ref, const TPgResult& result, int row);
    std::vector<TValue> RowValues(const TPgResult& result, int row) const;
    // " WHERE <row found by key or ctid>", parameters appended to `params`.
    std::string LocateClause(const TRowRef& ref, TPgParams& params) const;
    // BEGIN on the main connection, connecting again when the connection
    // turns out broken; throws with kNotSaved when the server cannot be
    // reached.
    void Begin();
    // Runs a statement of an open transaction; on failure rolls back (or
    // drops a broken connection) and throws: the server's message, or the
    // connection's with kNotSaved.
    TPgResult RunInTransaction(const std::string& sql, const TPgParams& params);
    void Rollback();
    // COMMIT of the transaction `xid`; throws when it is known not to have
    // committed (kNotSaved) or its outcome stays unknown (kOutcomeUnknown).
    void Commit(const std::string& xid);
    // Asks the server, on a new connection, how the transaction `xid` of the
    // server process `pid` ended.
    TOutcome AskOutcome(const std::string& xid, int pid);
    // Runs a read statement on the main connection, connecting again once
    // when the connection turns out broken.
    TPgResult Query(const std::string& sql, const TPgParams& params);

    std::string uri_;
    TPgSettings settings_;
    TPgConnection conn_;
    std::unique_ptr<TPgConnection> readConn_;
    std::optional<TPgTable> table_;
    std::string selectList_;   // ctid, xmin and every column
    std::string orderBy_;
    std::deque<TRowRef> refs_;   // grows without moving what it holds
    std::string keyArena_;
    bool reading_ = false;
    // An insert whose commit was sent but not answered.
    struct TPendingInsert {
        std::vector<TValue> values;
        std::string xid;
        int pid = 0;
        TRowRef ref;
    };
    std::optional<TPendingInsert> pendingInsert_;
};

const TPgTable& TPgStorage::Table() const
{
    if (!table_)
        throw EDatabaseError("No table is open.");
    return *table_;
}

std::string TPgStorage::WhyReadOnly() const
{
    if (!table_)
        return {};
    if (table_->isView)
        return "The table '" + table_->schema.name + "' of " + conn_.Where() +
               " is a view: its rows cannot be changed here.";
    if (!table_->canUpdate)
        return "The server does not allow this user to change the table '" + table_->schema.name + "' of " +
               conn_.Where() + ".";
    return {};
}

void TPgStorage::RequireWritable() const
{
    if (IsReadOnly())
        throw EDatabaseError(std::string(kReadOnlyMessage) + " " + WhyReadOnly());
}

TTableSchema TPgStorage::OpenTable(const std::string& tableName)
{
    EndRead();
    table_ = FindPgTable(conn_, tableName);
    const TPgTable& t = *table_;
    selectList_ = t.isView ? "NULL, NULL" : "ctid, xmin";
    for (std::size_t i = 0; i < t.values.size(); ++i)
        selectList_ += ", " + PgSelectExpression(t.values[i], PgQuoteName(t.values[i].name));
    orderBy_.clear();
    for (std::size_t k : t.key)
        orderBy_ += (orderBy_.empty() ? " ORDER BY " : ", ") + PgQuoteName(t.values[k].name);
    refs_.clear();
    keyArena_.clear();
    return t.schema;
}

void TPgStorage::SetRef(TRowRef& ref, const TPgResult& result, int row)
{
    if (!result.IsNull(row, 0)) {
        ReadCtid(result.Text(row, 0), ref);
        ref.xmin = ToU32(result.Text(row, 1));
    }
    const TPgTable& t = *table_;
    if (t.key.empty())
        return;
    ref.keyAt = keyArena_.size();
    for (std::size_t k : t.key) {
        const std::string_view text = result.Text(row, int(k) + 2);
        const std::uint32_t length = std::uint32_t(text.size());
        keyArena_.append(reinterpret_cast<const char*>(&length), sizeof length);
        keyArena_.append(text);
    }
    ref.keyLength = std::uint32_t(keyArena_.size() - ref.keyAt);
}

std::vector<TValue> TPgStorage::RowValues(const TPgResult& result, int row) const
{
    const TPgTable& t = *table_;
    std::vector<TValue> values(t.values.size());
    for (std::size_t c = 0; c < t.values.size(); ++c)
        if (!result.IsNull(row, int(c) + 2))
            values[c] = PgValueFromText(t.values[c], result.Text(row, int(c) + 2));
    return values;
}

std::string TPgStorage::LocateClause(const TRowRef& ref, TPgParams& params) const
{
    const TPgTable& t = *table_;
    if (t.key.empty()) {
        params.emplace_back(CtidText(ref));
        return " WHERE ctid = $" + std::to_string(params.size()) + "::tid";
    }
    std::string clause;
    std::size_t at = ref.keyAt;
    for (std::size_t k : t.key) {
        std::uint32_t length = 0;
        std::memcpy(&length, keyArena_.data() + at, sizeof length);
        at += sizeof length;
        params.emplace_back(keyArena_.substr(at, length));
        at += length;
        clause += (clause.empty() ? " WHERE " : " AND ") + PgQuoteName(t.values[k].name) + " = $" +
                  std::to_string(params.size());
    }
    return clause;
}

// ---------------------------------------------------------------- reading

void TPgStorage::BeginRead(TRowStore& rows)
{
    const TPgTable& t = Table();
    EndRead();
    rows.Reset(t.values.size());
    refs_.clear();
    keyArena_.clear();
    const std::string copy = "COPY (SELECT " + selectList_ + " FROM " + t.qualifiedName + orderBy_ + ") TO STDOUT";
    for (int attempt = 0;; ++attempt) {
        try {
            if (!readConn_)
                readConn_ = std::make_unique<TPgConnection>(uri_, settings_);
            else
                readConn_->Reconnect();
            // In the primary key's order through its index: sorting a large
            // table would first read it whole on the server.
            readConn_->Exec("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; SET LOCAL enable_sort = off");
            readConn_->StartCopyOut(copy);
            break;
        } catch (const EPgError& e) {
            // A connection the server closed while it was idle (a restart):
            // once more on a new one.
            readConn_->Drop();
            if (e.Failure() != TPgFailure::Lost || attempt > 0)
                throw;
        }
    }
    reading_ = true;
}

namespace {

// The text of a field of COPY's text format, its backslash escapes undone.
std::string_view Unescaped(std::string_view field, std::string& buffer)
{
    if (field.find('\\') == std::string_view::npos)
        return field;
    buffer.clear();
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        if (c != '\\' || i + 1 == field.size()) {
            buffer += c;
            continue;
        }
        const char e = field[++i];
        switch (e) {
        case 'b': buffer += '\b'; break;
        case 'f': buffer += '\f'; break;
        case 'n': buffer += '\n'; break;
        case 'r': buffer += '\r'; break;
        case 't': buffer += '\t'; break;
        case 'v': buffer += '\v'; break;
        case 'x': {
            int v = 0, digits = 0;
            while (digits < 2 && i + 1 < field.size() && std::isxdigit(static_cast<unsigned char>(field[i + 1]))) {
                const char h = field[++i];
                v = v * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                ++digits;
            }
            buffer += char(v);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                int v = e - '0', digits = 1;
                while (digits < 3 && i + 1 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '7') {
                    v = v * 8 + (field[++i] - '0');
                    ++digits;
                }
                buffer += char(v);
            } else {
                buffer += e;
            }
        }
    }
    return buffer;
}

} // namespace

bool TPgStorage::ReadSlice(TRowStore& rows, std::size_t maxRows)
{
    if (!reading_)
        return true;
    const TPgTable& t = *table_;
    const std::size_t fields = t.values.size() + 2;
    std::vector<std::string_view> cells(fields);
    std::string buffer;
    try {
        for (std::size_t read = 0; read < std::max<std::size_t>(maxRows, 1); ++read) {
            std::string_view line;
            if (!readConn_->NextCopyLine(line)) {
                EndRead();
                return true;
            }
            // Split at the tabs, in one pass; a field is "\N" for NULL.
            std::size_t n = 0, from = 0;
            for (std::size_t i = 0; i <= line.size(); ++i) {
                if (i < line.size() && line[i] != '\t')
                    continue;
                if (n < fields)
                    cells[n] = line.substr(from, i - from);
                ++n;
                from = i + 1;
            }
            if (n != fields)
                throw EDatabaseError("The server sent a row that cannot be read.");
            TRowRef ref;
            if (cells[0] != "\\N") {
                ReadCtid(cells[0], ref);
                ref.xmin = ToU32(cells[1]);
            }
            if (!t.key.empty()) {
                ref.keyAt = keyArena_.size();
                for (std::size_t k : t.key) {
                    const std::string_view text = Unescaped(cells[k + 2], buffer);
                    const std::uint32_t length = std::uint32_t(text.size());
                    keyArena_.append(reinterpret_cast<const char*>(&length), sizeof length);
                    keyArena_.append(text);
                }
                ref.keyLength = std::uint32_t(keyArena_.size() - ref.keyAt);
            }
            refs_.push_back(ref);
            const std::size_t row = rows.AppendRow(std::int64_t(refs_.size() - 1));
            for (std::size_t c = 0; c < t.values.size(); ++c) {
                const std::string_view cell = cells[c + 2];
                if (cell == "\\N")
                    continue;
                switch (t.values[c].kind) {
                case TPgKind::Integer: {
                    std::int64_t v = 0;
                    std::from_chars(cell.data(), cell.data() + cell.size(), v);
                    rows.SetInteger(row, c, v);
                    break;
                }
                case TPgKind::Boolean:
                    rows.SetInteger(row, c, cell == "t" ? 1 : 0);
                    break;
                case TPgKind::Float: {
                    double v = 0;
                    std::from_chars(cell.data(), cell.data() + cell.size(), v);
                    rows.SetFloat(row, c, v);
                    break;
                }
                case TPgKind::Money:
                    rows.SetText(row, c, PgMoneyExactText(cell, buffer));
                    break;
                case TPgKind::Numeric: case TPgKind::Date: case TPgKind::Time: case TPgKind::Timestamp:
                case TPgKind::Text: case TPgKind::Other:
                    rows.SetText(row, c, Unescaped(cell, buffer));
                    break;
                default:
                    rows.Set(row, c, PgValueFromText(t.values[c], Unescaped(cell, buffer)));
                    break;
                }
            }
        }
    } catch (...) {
        EndRead();
        throw;
    }
    return false;
}

void TPgStorage::EndRead()
{
    if (!reading_)
        return;
    reading_ = false;
    if (!readConn_)
        return;
    // Rows not read yet are still on their way: closing the connection
    // ends the statement at once; a finished read ends its transaction.
    if (readConn_->Copying() || !readConn_->Ok()) {
        readConn_->Drop();
        return;
    }
    try {
        readConn_->Exec("ROLLBACK");
    } catch (const EDatabaseError&) {
        readConn_->Drop();
    }
}

TPgResult TPgStorage::Query(const std::string& sql, const TPgParams& params)
{
    try {
        return conn_.Exec(sql, params);
    } catch (const EPgError& e) {
        if (e.Failure() != TPgFailure::Lost)
            throw;
    }
    conn_.Reconnect();
    return conn_.Exec(sql, params);
}

bool TPgStorage::ReadRow(std::int64_t key, std::vector<TValue>& values)
{
    const TPgTable& t = Table();
    if (t.isView || key < 0 || std::size_t(key) >= refs_.size())
        throw EDatabaseError("This row cannot be read alone.");
    TRowRef& ref = refs_[std::size_t(key)];
    TPgParams params;
    const std::string sql = "SELECT " + selectList_ + " FROM " + t.qualifiedName + LocateClause(ref, params);
    const TPgResult result = Query(sql, params);
    if (t.key.empty()) {
        // A row found by its ctid: another program's update gave it a new
        // one, which cannot be asked for; a tuple's xmin never changes, so
        // a row at the ctid with another xmin is another row. Either way
        // the caller reads every row again.
        if (result.Rows() == 0 || ToU32(result.Text(0, 1)) != ref.xmin)
            throw EDatabaseError("This row cannot be found alone: read the table again.");
    }
    if (result.Rows() == 0)
        return false;
    SetRef(ref, result, 0);
    values = RowValues(result, 0);
    return true;
}

// ---------------------------------------------------------------- writing

void TPgStorage::Begin()
{
    for (int attempt = 0;; ++attempt) {
        try {
            conn_.Reconnect();
            conn_.Exec("BEGIN");
            return;
        } catch (const EPgError& e) {
            conn_.Drop();
            // Broken while idle (the server restarted, or ended the
            // session): nothing was sent that counts, so once more.
            if (e.Failure() == TPgFailure::Lost && attempt == 0)
                continue;
            throw EServerUnreachable(e.Message() + kNotSaved);
        } catch (const EDatabaseError& e) {
            throw EServerUnreachable(e.Message() + kNotSaved);
        }
    }
}

void TPgStorage::Rollback()
{
    if (!conn_.Ok())
        return;
    try {
        conn_.Exec("ROLLBACK");
    } catch (const EDatabaseError&) {
        conn_.Drop();
    }
}

TPgResult TPgStorage::RunInTransaction(const std::string& sql, const TPgParams& params)
{
    try {
        return conn_.Exec(sql, params);
    } catch (const EPgError& e) {
        if (e.Failure() == TPgFailure::Statement) {
            Rollback();
            throw;
        }
        // COMMIT was not sent: the server rolls the transaction back.
        conn_.Drop();
        throw EServerUnreachable(e.Message() + kNotSaved);
    }
}

TOutcome TPgStorage::AskOutcome(const std::string& xid, int pid)
{
    try {
        TPgConnection asker(uri_, settings_);
        bool ended = false;
        for (int attempt = 0; attempt < 50; ++attempt) {
            const TPgResult r = asker.Exec("SELECT txid_status($1::bigint)", {xid});
            const std::string_view status = r.Rows() == 1 && !r.IsNull(0, 0) ? r.Text(0, 0) : "";
            if (status == "committed")
                return TOutcome::Committed;
            if (status == "aborted")
                return TOutcome::Aborted;
            if (status != "in progress")
                return TOutcome::Unknown;
            // The old server process still runs the commit, or has not yet
            // noticed the connection is gone: end it, then ask again.
            if (!ended) {
                asker.Exec("SELECT pg_terminate_backend($1::int)", {std::to_string(pid)});
                ended = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    } catch (const EDatabaseError&) {
    }
    return TOutcome::Unknown;
}

void TPgStorage::Commit(const std::string& xid)
{
    try {
        conn_.Exec("COMMIT");
        return;
    } catch (const EPgError& e) {
        if (e.Failure() == TPgFailure::Statement)
            throw;  // refused at commit (a deferred constraint): rolled back
        const int pid = conn_.BackendPid();
        conn_.Drop();
        switch (AskOutcome(xid, pid)) {
        case TOutcome::Committed: return;
        case TOutcome::Aborted: throw EServerUnreachable(e.Message() + kNotSaved);
        case TOutcome::Unknown: throw EOutcomeUnknown(e.Message() + kOutcomeUnknown);
        }
    }
}

std::vector<TValue> TPgStorage::Insert(const std::vector<TValue>& values, std::int64_t& key)
{
    const TPgTable& t = Table();
    RequireWritable();
    if (values.size() != t.values.size())
        throw EDatabaseError("The record does not have the table's fields.");
    if (pendingInsert_) {
        // An earlier insert whose commit went unanswered: never a second.
        const TOutcome outcome = AskOutcome(pendingInsert_->xid, pendingInsert_->pid);
        if (outcome == TOutcome::Unknown)
            throw EServerUnreachable("An earlier attempt to save a new record may have reached " + conn_.Where() +
                                 "; it is not sent again until the server can tell. Try again when the server "
                                 "can be reached.");
        const TPendingInsert pending = std::move(*pendingInsert_);
        pendingInsert_.reset();
        if (outcome == TOutcome::Committed && pending.values == values) {
            refs_.push_back(pending.ref);
            key = std::int64_t(refs_.size() - 1);
            std::vector<TValue> stored;
            if (ReadRow(key, stored))
                return stored;
            return values;
        }
    }
    std::string names, slots;
    TPgParams params;
    for (std::size_t c = 0; c < values.size(); ++c) {
        if (values[c].IsNull())
            continue;
        if (t.schema.columns[c].readOnly)
            throw EDatabaseError("Field '" + t.values[c].name + "' cannot be modified. " +
                                 t.schema.columns[c].readOnlyReason);
        params.push_back(PgTextOfValue(t.values[c], values[c]));
        names += (names.empty() ? "" : ", ") + PgQuoteName(t.values[c].name);
        slots += (slots.empty() ? "" : ", ") + PgParameterExpression(t.values[c], int(params.size()));
    }
    const std::string sql = "INSERT INTO " + t.qualifiedName +
                            (names.empty() ? " DEFAULT VALUES" : " (" + names + ") VALUES (" + slots + ")") +
                            " RETURNING " + selectList_ + ", txid_current()";
    Begin();
    const TPgResult result = RunInTransaction(sql, params);
    const std::string xid(result.Text(0, result.Columns() - 1));
    TPendingInsert pending{values, xid, conn_.BackendPid(), {}};
    SetRef(pending.ref, result, 0);
    try {
        Commit(xid);
    } catch (const EOutcomeUnknown&) {
        pendingInsert_ = std::move(pending);
        throw;
    }
    refs_.push_back(pending.ref);
    key = std::int64_t(refs_.size() - 1);
    return RowValues(result, 0);
}

std::vector<TValue> TPgStorage::Update(std::int64_t key, const std::vector<TValue>& original,
                                       const std::vector<TValue>& current)
{
    const TPgTable& t = Table();
    RequireWritable();
    if (key < 0 || std::size_t(key) >= refs_.size() || current.size() != t.values.size() ||
        original.size() != t.values.size())
        throw EDatabaseError("The record does not belong to this table.");
    TRowRef& ref = refs_[std::size_t(key)];
    std::string set;
    TPgParams params;
    for (std::size_t c = 0; c < current.size(); ++c) {
        if (current[c] == original[c])
            continue;
        if (t.schema.columns[c].readOnly || t.schema.columns[c].autoIncrement)
            throw EDatabaseError("Field '" + t.values[c].name + "' cannot be modified. " +
                                 t.schema.columns[c].readOnlyReason);
        params.push_back(PgTextOfValue(t.values[c], current[c]));
        set += (set.empty() ? " SET " : ", ") + PgQuoteName(t.values[c].name) + " = " +
               PgParameterExpression(t.values[c], int(params.size()));
    }
    if (set.empty())
        return current;
    std::string sql = "UPDATE " + t.qualifiedName + set + LocateClause(ref, params);
    params.emplace_back(std::to_string(ref.xmin));
    sql += " AND xmin::text = $" + std::to_string(params.size()) + " RETURNING " + selectList_ + ", txid_current()";
    Begin();
    const TPgResult result = RunInTransaction(sql, params);
    if (result.Rows() == 0) {
        Rollback();
        throw EUpdateConflict();
    }
    Commit(std::string(result.Text(0, result.Columns() - 1)));
    SetRef(ref, result, 0);
    return RowValues(result, 0);
}

void TPgStorage::Delete(std::int64_t key, const std::vector<TValue>& /*original*/)
{
    const TPgTable& t = Table();
    RequireWritable();
    if (key < 0 || std::size_t(key) >= refs_.size())
        throw EDatabaseError("The record does not belong to this table.");
    const TRowRef& ref = refs_[std::size_t(key)];
    TPgParams params;
    std::string sql = "DELETE FROM " + t.qualifiedName + LocateClause(ref, params);
    params.emplace_back(std::to_string(ref.xmin));
    sql += " AND xmin::text = $" + std::to_string(params.size()) + " RETURNING txid_current()";
    Begin();
    const TPgResult result = RunInTransaction(sql, params);
    if (result.Rows() == 0) {
        Rollback();
        throw EUpdateConflict();
    }
    Commit(std::string(result.Text(0, 0)));
}

} // namespace

std::unique_ptr<TStorageEngine> OpenPgStorage(const std::string& uri, const TPgSettings& settings)
{
    return std::make_unique<TPgStorage>(uri, settings);
}
