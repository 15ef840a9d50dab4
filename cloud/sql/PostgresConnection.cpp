#include "cloud/sql/PostgresConnection.h"

#include <libpq-fe.h>

#include "cloud/late/PqApi.h"
#include <poll.h>

#include <charconv>
#include <cstdio>
#include <memory>

#include "cloud/sql/SqlError.h"

namespace cloud {
namespace {

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// Our SQL uses `?`; PostgreSQL wants $1, $2, ... No statement of ours has a `?`
// inside a literal, so a plain rewrite is enough.
std::string NumberPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int n = 0;
    for (char c : sql) {
        if (c == '?') {
            out += '$';
            out += std::to_string(++n);
        } else {
            out += c;
        }
    }
    return out;
}

std::string ToParamText(const SqlValue& v) {
    if (auto n = std::get_if<int64_t>(&v)) return std::to_string(*n);
    if (auto d = std::get_if<double>(&v)) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.17g", *d);
        return buf;
    }
    return std::get<std::string>(v);
}

SqlValue FromField(const PGresult* res, int row, int col) {
    if (PQgetisnull(res, row, col)) return std::monostate{};
    const char* text = PQgetvalue(res, row, col);
    int len = PQgetlength(res, row, col);
    switch (PQftype(res, col)) {
        case 20: case 21: case 23: {  // int8, int2, int4
            int64_t v = 0;
            std::from_chars(text, text + len, v);
            return v;
        }
        case 700: case 701: case 1700:  // float4, float8, numeric
            return std::strtod(text, nullptr);
        case 16:  // bool
            return int64_t{text[0] == 't' ? 1 : 0};
        default:
            return std::string(text, static_cast<size_t>(len));
    }
}

void IgnoreNotice(void*, const char*) {}

// Statements that change nothing on the server: safe to send again when the
// first attempt found the connection dead.
bool ChangesNothing(std::string_view sql) {
    return sql.rfind("BEGIN", 0) == 0 || sql.rfind("SELECT ", 0) == 0;
}

}  // namespace

PostgresConnection::PostgresConnection(const std::string& conninfo) {
    // A server that does not answer at all (a host gone, a dropped route)
    // must not hold a worker for ever; the URL may set its own timeout.
    const char* keys[] = {"connect_timeout", "dbname", nullptr};
    const char* values[] = {"10", conninfo.c_str(), nullptr};
    conn_ = PQconnectdbParams(keys, values, 1);
    if (PQstatus(conn_) != CONNECTION_OK) {
        std::string msg = PQerrorMessage(conn_);
        PQfinish(conn_);
        conn_ = nullptr;
        throw SqlError(SqlError::Kind::Unavailable, "postgresql: " + msg);
    }
    PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
}

PostgresConnection::~PostgresConnection() { PQfinish(conn_); }

void PostgresConnection::EnsureConnected() {
    if (PQstatus(conn_) == CONNECTION_OK) return;
    PQreset(conn_);
    prepared_.clear();
    inTransaction_ = false;
    if (PQstatus(conn_) != CONNECTION_OK)
        throw SqlError(SqlError::Kind::Unavailable, std::string("postgresql: ") + PQerrorMessage(conn_));
}

bool PostgresConnection::Broken() const { return PQstatus(conn_) != CONNECTION_OK; }

bool PostgresConnection::Alive(std::chrono::milliseconds pingAfter) {
    if (Broken()) return false;
    // An idle connection (we never LISTEN) has nothing to read unless the
    // server is saying goodbye: a shutdown's or a kill's error message, then
    // the end of the stream, which may not be here yet. Anything at all
    // unasked-for retires the connection; a new one costs little.
    pollfd p{PQsocket(conn_), POLLIN | POLLRDHUP, 0};
    if (p.fd < 0 || ::poll(&p, 1, 0) != 0) return false;
    if (std::chrono::steady_clock::now() - idleSince_ < pingAfter) return true;
    // Long idle: a silently dropped connection (a firewall's timeout) shows
    // only in a round trip.
    Result res(PQexec(conn_, ""));
    return PQresultStatus(res.get()) == PGRES_EMPTY_QUERY && !Broken();
}

const std::string& PostgresConnection::PreparedName(std::string_view sql, size_t nargs) {
    auto key = std::string(sql);
    auto it = prepared_.find(key);
    if (it != prepared_.end()) return it->second;
    std::string name = "s" + std::to_string(prepared_.size());
    Result res(PQprepare(conn_, name.c_str(), NumberPlaceholders(sql).c_str(), static_cast<int>(nargs), nullptr));
    if (PQresultStatus(res.get()) != PGRES_COMMAND_OK)
        throw SqlError(Broken() ? SqlError::Kind::Unavailable : SqlError::Kind::Other,
                       std::string("postgresql prepare: ") + PQerrorMessage(conn_));
    return prepared_.emplace(key, name).first->second;
}

PGresult* PostgresConnection::Run(std::string_view sql, const SqlArgs& args) {
    const bool retryable = leaseFresh_ && !inTransaction_ && ChangesNothing(sql);
    leaseFresh_ = false;
    try {
        return RunOnce(sql, args);
    } catch (const SqlError& e) {
        if (!retryable || e.kind() != SqlError::Kind::Unavailable) throw;
    }
    // Reconnects (EnsureConnected) or fails again, once, with the new error.
    return RunOnce(sql, args);
}

PGresult* PostgresConnection::RunOnce(std::string_view sql, const SqlArgs& args) {
    EnsureConnected();
    const std::string& name = PreparedName(sql, args.size());
    std::vector<std::string> texts;
    std::vector<const char*> values;
    texts.reserve(args.size());
    for (const auto& a : args) texts.push_back(ToParamText(a));
    for (size_t i = 0; i < args.size(); ++i)
        values.push_back(std::holds_alternative<std::monostate>(args[i]) ? nullptr : texts[i].c_str());
    PGresult* res = PQexecPrepared(conn_, name.c_str(), static_cast<int>(values.size()), values.data(), nullptr,
                                   nullptr, 0);
    auto status = PQresultStatus(res);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return res;
    const char* state = PQresultErrorField(res, PG_DIAG_SQLSTATE);
    // Class 57P (the server is shutting down, or killed this backend) and 08
    // (connection exceptions) say nothing about the statement itself.
    const bool gone = Broken() || (state && (std::string_view(state, 2) == "08" || std::string_view(state, 3) == "57P"));
    // 53100: the server could not extend a file (a full disk, a quota). The
    // statement was fine; it may go through later, like one on a dead link.
    const bool noSpace = state && std::string_view(state) == "53100";
    auto kind = gone || noSpace                               ? SqlError::Kind::Unavailable
                : state && state[0] == '2' && state[1] == '3' ? SqlError::Kind::Constraint
                                                              : SqlError::Kind::Other;
    std::string msg = PQresultErrorMessage(res);
    PQclear(res);
    while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' ')) msg.pop_back();
    if (noSpace) OutOfSpace("postgresql: " + msg);
    throw SqlError(kind, "postgresql: " + msg);
}

SqlRows PostgresConnection::Query(std::string_view sql, const SqlArgs& args) {
    Result res(Run(sql, args));
    SqlRows rows;
    int n = PQntuples(res.get());
    int cols = PQnfields(res.get());
    rows.reserve(static_cast<size_t>(n));
    for (int r = 0; r < n; ++r) {
        SqlRow row;
        row.cols.reserve(static_cast<size_t>(cols));
        for (int c = 0; c < cols; ++c) row.cols.push_back(FromField(res.get(), r, c));
        rows.push_back(std::move(row));
    }
    return rows;
}

int64_t PostgresConnection::Exec(std::string_view sql, const SqlArgs& args) {
    Result res(Run(sql, args));
    const char* n = PQcmdTuples(res.get());
    return n && *n ? std::strtoll(n, nullptr, 10) : 0;
}

void PostgresConnection::ExecScript(const std::string& sql) {
    EnsureConnected();
    Result res(PQexec(conn_, sql.c_str()));
    if (PQresultStatus(res.get()) != PGRES_COMMAND_OK && PQresultStatus(res.get()) != PGRES_TUPLES_OK)
        throw SqlError(Broken() ? SqlError::Kind::Unavailable : SqlError::Kind::Other,
                       std::string("postgresql: ") + PQerrorMessage(conn_));
}

void PostgresConnection::Begin(TxKind kind) {
    Exec(kind == TxKind::Read ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY" : "BEGIN", {});
    inTransaction_ = true;
}

void PostgresConnection::Commit() {
    inTransaction_ = false;
    try {
        Exec("COMMIT", {});
    } catch (...) {
        Committed(false);
        throw;
    }
    Committed(true);
}

void PostgresConnection::Rollback() {
    Committed(false);
    if (!inTransaction_) return;
    inTransaction_ = false;
    if (PQstatus(conn_) == CONNECTION_OK) Result(PQexec(conn_, "ROLLBACK"));
}

void PostgresConnection::LockForTransaction(int64_t key, bool shared) {
    Query(shared ? "SELECT pg_advisory_xact_lock_shared(?::bigint)" : "SELECT pg_advisory_xact_lock(?::bigint)",
          {key});
}

}  // namespace cloud
