#include "cloud/sql/SqliteDatabase.h"

#include "cloud/sql/SqliteConnection.h"

namespace cloud {

SqliteDatabase::SqliteDatabase(std::filesystem::path file) : file_(std::move(file)) {
    // Open one connection now so a bad path fails at start-up, not at the first request.
    idle_.push_back(std::make_unique<SqliteConnection>(file_, writer_));
}

SqliteDatabase::~SqliteDatabase() = default;

ConnectionLease SqliteDatabase::Acquire() {
    {
        std::lock_guard lock(poolMutex_);
        if (!idle_.empty()) {
            auto conn = std::move(idle_.back());
            idle_.pop_back();
            return ConnectionLease(*this, std::move(conn));
        }
    }
    return ConnectionLease(*this, std::make_unique<SqliteConnection>(file_, writer_));
}

void SqliteDatabase::Release(std::unique_ptr<SqlConnection> conn) {
    std::lock_guard lock(poolMutex_);
    idle_.push_back(std::move(conn));
}

std::string SqliteDatabase::Describe() const { return "sqlite:" + file_.string(); }

}  // namespace cloud
