#pragma once
// A store: a pool of connections plus the schema it was opened with.
#include <memory>
#include <optional>
#include <string>

#include "cloud/sql/SqlConnection.h"
#include "cloud/sql/StoreSpace.h"

namespace cloud {

class SqlDatabase;
class ChangeNotices;

// A connection borrowed from the pool; returned when the lease ends.
class ConnectionLease {
public:
    ConnectionLease(SqlDatabase& owner, std::unique_ptr<SqlConnection> conn);
    ConnectionLease(ConnectionLease&&) noexcept = default;
    ConnectionLease& operator=(ConnectionLease&&) = delete;
    ConnectionLease(const ConnectionLease&) = delete;
    ~ConnectionLease();

    SqlConnection& operator*() const { return *conn_; }
    SqlConnection* operator->() const { return conn_.get(); }

private:
    SqlDatabase* owner_;
    std::unique_ptr<SqlConnection> conn_;
};

enum class Dialect { Sqlite, Postgres };

// The connection pool as the operator's metrics show it.
struct PoolStats {
    size_t open = 0;     // connections made and not closed, lent out or idle
    size_t idle = 0;     // of those, waiting in the pool
    size_t max = 0;      // the cap (0: none)
    size_t waiting = 0;  // requests waiting for a connection at the cap
    size_t replaced = 0; // connections found dead and dropped since start
};

class SqlDatabase {
public:
    virtual ~SqlDatabase() = default;
    virtual Dialect dialect() const = 0;
    virtual ConnectionLease Acquire() = 0;
    virtual std::string Describe() const = 0;  // for logs: never holds a password
    // Why the store can no longer be trusted with writes (until a restart), if so.
    virtual std::optional<std::string> Lost() const { return std::nullopt; }
    // Readiness: the store answers, and takes writes. Blocks.
    bool Probe() { return Answers() && WritesWork(); }
    // Whether the store answers a trivial statement right now. A backend
    // whose pool can run dry overrides it so a busy pool does not read as a
    // dead store.
    virtual bool Answers() {
        if (Lost()) return false;
        try {
            auto conn = Acquire();
            conn->Query("SELECT 1");
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }
    // Once a write has failed for want of space, whether one goes through
    // now (a probe's own, of 256 KiB, so a little room freed by a deletion
    // does not count); true while no write has failed so.
    bool WritesWork();
    StoreSpace& space() { return space_; }
    virtual PoolStats Pool() const = 0;
    // Notices of commits that signal `channel`, heard on a connection of
    // their own; null where the store sends none (SQLite).
    virtual std::shared_ptr<ChangeNotices> Listen(const std::string& /*channel*/) { return nullptr; }

protected:
    StoreSpace space_;

    friend class ConnectionLease;
    virtual void Release(std::unique_ptr<SqlConnection> conn) = 0;
};

inline ConnectionLease::ConnectionLease(SqlDatabase& owner, std::unique_ptr<SqlConnection> conn)
    : owner_(&owner), conn_(std::move(conn)) {}

inline ConnectionLease::~ConnectionLease() {
    if (conn_) owner_->Release(std::move(conn_));
}

}  // namespace cloud
