#include "cloud/sql/PostgresDatabase.h"

#include "cloud/sql/PostgresConnection.h"

namespace cloud {

PostgresDatabase::PostgresDatabase(std::string url, size_t maxConnections)
    : url_(std::move(url)), max_(maxConnections < 1 ? 1 : maxConnections) {
    idle_.push_back(std::make_unique<PostgresConnection>(url_));
    open_ = 1;
}

PostgresDatabase::~PostgresDatabase() = default;

ConnectionLease PostgresDatabase::Acquire() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return !idle_.empty() || open_ < max_; });
    if (!idle_.empty()) {
        auto conn = std::move(idle_.back());
        idle_.pop_back();
        return ConnectionLease(*this, std::move(conn));
    }
    ++open_;
    lock.unlock();
    try {
        return ConnectionLease(*this, std::make_unique<PostgresConnection>(url_));
    } catch (...) {
        std::lock_guard relock(mutex_);
        --open_;
        freed_.notify_one();
        throw;
    }
}

void PostgresDatabase::Release(std::unique_ptr<SqlConnection> conn) {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(conn));
    freed_.notify_one();
}

std::string PostgresDatabase::Describe() const { return RedactUrlPassword(url_); }

std::string RedactUrlPassword(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    auto at = url.find('@', scheme + 3);
    if (at == std::string::npos) return url;
    auto colon = url.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at) return url;
    return url.substr(0, colon + 1) + "***" + url.substr(at);
}

}  // namespace cloud
