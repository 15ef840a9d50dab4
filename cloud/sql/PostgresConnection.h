#pragma once
#include <chrono>
#include <string>
#include <unordered_map>

#include "cloud/sql/SqlConnection.h"

struct pg_conn;
struct pg_result;

namespace cloud {

class PostgresConnection final : public SqlConnection {
public:
    // Throws SqlError (Unavailable) when the server cannot be reached.
    explicit PostgresConnection(const std::string& conninfo);
    ~PostgresConnection() override;

    SqlRows Query(std::string_view sql, const SqlArgs& args) override;
    int64_t Exec(std::string_view sql, const SqlArgs& args) override;
    void Begin(TxKind kind) override;
    void Commit() override;
    void Rollback() override;
    void LockForTransaction(int64_t key, bool shared) override;

    void ExecScript(const std::string& sql);

    // The pool's side. A connection handed out starts a lease: its first
    // statement, if it changes nothing (BEGIN, SELECT) and finds the
    // connection dead, is run once more on a new one, since nothing of the
    // request can have reached the server. Nothing else is ever retried.
    void StartLease() { leaseFresh_ = true; }
    void EndLease() { idleSince_ = std::chrono::steady_clock::now(); }
    // False when the server has closed this connection (a restart, an
    // administrator's kill) or, after `pingAfter` idle, a round trip fails.
    bool Alive(std::chrono::milliseconds pingAfter);
    // A statement failed because the connection itself is gone.
    bool Broken() const;

private:
    pg_result* Run(std::string_view sql, const SqlArgs& args);
    pg_result* RunOnce(std::string_view sql, const SqlArgs& args);
    void EnsureConnected();
    const std::string& PreparedName(std::string_view sql, size_t nargs);

    pg_conn* conn_ = nullptr;
    bool inTransaction_ = false;
    bool leaseFresh_ = false;
    std::chrono::steady_clock::time_point idleSince_ = std::chrono::steady_clock::now();
    std::unordered_map<std::string, std::string> prepared_;  // our SQL -> statement name
};

}  // namespace cloud
