#pragma once
// PostgreSQL through libpq: a bounded pool of connections. Several service
// instances may share one database; every cross-request invariant lives in it.
//
// The server may close pooled connections at any time (a restart, a
// failover, an administrator): a connection is looked at when it is handed
// out and replaced when it is gone, and one that failed is never pooled again.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "cloud/sql/SqlDatabase.h"

namespace cloud {

class PostgresConnection;

class PostgresDatabase final : public SqlDatabase {
public:
    // `url` is a libpq connection URI (postgresql://...). Throws SqlError when
    // the first connection cannot be made.
    PostgresDatabase(std::string url, size_t maxConnections);
    ~PostgresDatabase() override;

    Dialect dialect() const override { return Dialect::Postgres; }
    ConnectionLease Acquire() override;
    std::string Describe() const override;
    // On a connection of its own, so a pool busy to its last connection still
    // reads as a store that answers.
    bool Answers() override;
    PoolStats Pool() const override;
    std::shared_ptr<ChangeNotices> Listen(const std::string& channel) override;

    // Connections found dead and dropped since start (for tests and logs).
    size_t Replaced() const { return replaced_; }
    // Idle longer than this, a connection is pinged before it is handed out.
    static constexpr std::chrono::milliseconds kPingAfterIdle{10'000};

private:
    void Release(std::unique_ptr<SqlConnection> conn) override;

    std::string url_;
    size_t max_;
    size_t open_ = 0;
    mutable std::mutex mutex_;
    size_t waiting_ = 0;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
    std::atomic<size_t> replaced_{0};

    std::mutex probeMutex_;
    std::unique_ptr<PostgresConnection> probe_;
};

// The URL with any password replaced, safe to print.
std::string RedactUrlPassword(const std::string& url);

}  // namespace cloud
