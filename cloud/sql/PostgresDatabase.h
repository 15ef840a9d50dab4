#pragma once
// PostgreSQL through libpq: a bounded pool of connections. Several service
// instances may share one database; every cross-request invariant lives in it.
#include <condition_variable>
#include <mutex>
#include <vector>

#include "cloud/sql/SqlDatabase.h"

namespace cloud {

class PostgresDatabase final : public SqlDatabase {
public:
    // `url` is a libpq connection URI (postgresql://...). Throws SqlError when
    // the first connection cannot be made.
    PostgresDatabase(std::string url, size_t maxConnections);
    ~PostgresDatabase() override;

    Dialect dialect() const override { return Dialect::Postgres; }
    ConnectionLease Acquire() override;
    std::string Describe() const override;

private:
    void Release(std::unique_ptr<SqlConnection> conn) override;

    std::string url_;
    size_t max_;
    size_t open_ = 0;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
};

// The URL with any password replaced, safe to print.
std::string RedactUrlPassword(const std::string& url);

}  // namespace cloud
