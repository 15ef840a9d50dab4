/*
 * Lends out at most max_ PostgreSQL connections: Acquire takes an idle one or opens a new one, and
 * the end of the lease brings it back through Release. mutex_ guards idle_, open_ and waiting_,
 * and Acquire lets go of it while a connection is tested or made, so a slow server doesn't block
 * the other callers. Probe and listener connections are outside the count.
 */
#include "cloud/sql/PostgresDatabase.h"

#include "cloud/sql/PostgresConnection.h"
#include "cloud/sql/PostgresListener.h"
#include "cloud/sql/SqlError.h"

namespace cloud {

PostgresDatabase::PostgresDatabase(std::string url, size_t maxConnections)
    : url_(std::move(url)), max_(maxConnections < 1 ? 1 : maxConnections) {
    idle_.push_back(std::make_unique<PostgresConnection>(url_));
    idle_.back()->ReportSpaceTo(&space_);
    open_ = 1;
}

PostgresDatabase::~PostgresDatabase() = default;

std::shared_ptr<ChangeNotices> PostgresDatabase::Listen(const std::string& channel) {
    return std::make_shared<PostgresListener>(url_, channel);
}

ConnectionLease PostgresDatabase::Acquire() {
    std::unique_lock lock(mutex_);
    while (true) {
        if (idle_.empty() && open_ >= max_) {
            ++waiting_;
            freed_.wait(lock, [&] { return !idle_.empty() || open_ < max_; });
            --waiting_;
        }
        if (idle_.empty()) break;
        auto conn = std::move(idle_.back());
        idle_.pop_back();
        auto& pg = static_cast<PostgresConnection&>(*conn);
        lock.unlock();
        // Looked at outside the lock: a long-idle one costs a round trip.
        const bool alive = pg.Alive(kPingAfterIdle);
        if (alive) {
            pg.StartLease();
            return ConnectionLease(*this, std::move(conn));
        }
        // The slot is given up only once the connection is closed; the loop then tries another
        // idle one or goes on to open a new one.
        conn.reset();
        ++replaced_;
        lock.lock();
        --open_;
        freed_.notify_one();
    }
    // The slot is taken before connecting: with max_ 4 and open_ 3, a second caller finds 4 and
    // waits instead of opening a fifth.
    ++open_;
    lock.unlock();
    try {
        auto conn = std::make_unique<PostgresConnection>(url_);
        conn->ReportSpaceTo(&space_);
        conn->StartLease();
        return ConnectionLease(*this, std::move(conn));
    } catch (...) {
        // Without this, every failed connect would cost the pool a slot for good.
        std::lock_guard relock(mutex_);
        --open_;
        freed_.notify_one();
        throw;
    }
}

PoolStats PostgresDatabase::Pool() const {
    std::lock_guard lock(mutex_);
    return PoolStats{open_, idle_.size(), max_, waiting_, replaced_.load()};
}

void PostgresDatabase::Release(std::unique_ptr<SqlConnection> conn) {
    auto& pg = static_cast<PostgresConnection&>(*conn);
    const bool broken = pg.Broken();
    if (broken) {
        conn.reset();  // closed outside the lock
        ++replaced_;
    } else {
        pg.EndLease();
    }
    std::lock_guard lock(mutex_);
    if (broken) --open_;
    else idle_.push_back(std::move(conn));
    freed_.notify_one();
}

bool PostgresDatabase::Answers() {
    std::lock_guard lock(probeMutex_);
    try {
        if (!probe_ || probe_->Broken()) {
            probe_.reset();
            probe_ = std::make_unique<PostgresConnection>(url_);
        }
        probe_->Query("SELECT 1", {});
        return true;
    } catch (const SqlError&) {
        probe_.reset();
        return false;
    }
}

std::string PostgresDatabase::Describe() const { return RedactUrlPassword(url_); }

std::string RedactUrlPassword(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    auto at = url.find('@', scheme + 3);
    if (at == std::string::npos) return url;
    // A colon before the @ starts a password, so u:pw@h becomes u:***@h; in u@h:5432 it marks the
    // port and the URL stays whole.
    auto colon = url.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at) return url;
    return url.substr(0, colon + 1) + "***" + url.substr(at);
}

}  // namespace cloud
