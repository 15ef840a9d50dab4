/*
 * Lends SQLite connections from a growing pool whose members share one writer mutex, one file
 * watch and one space record. Acquire reuses an idle connection or opens another, and Release puts
 * it back for the next caller. The watch remembers the file's identity from start-up; connections
 * ask it before writes and commits, and once it has seen a loss it never reports the file intact
 * again.
 */
#include "cloud/sql/SqliteDatabase.h"

#include "cloud/sql/SqliteConnection.h"

#include <sys/stat.h>

#include <cstdio>

namespace cloud {

StoreWatch::StoreWatch(std::filesystem::path file) : file_(std::move(file)) {
    struct stat st {};
    if (::stat(file_.c_str(), &st) == 0) {
        device_ = st.st_dev;
        inode_ = st.st_ino;
    } else {
        lost_ = true;
    }
}

bool StoreWatch::Intact() {
    if (lost_) return false;
    struct stat st {};
    if (::stat(file_.c_str(), &st) == 0 && st.st_dev == device_ && st.st_ino == inode_) return true;
    // Connections share the watch, so the exchange lets just the first caller to notice the loss
    // print the message.
    if (!lost_.exchange(true))
        std::fprintf(stderr, "pillfall-cloud: the store file %s was deleted or replaced; refusing writes until restart\n",
                     file_.c_str());
    return false;
}

SqliteDatabase::SqliteDatabase(std::filesystem::path file) : file_(std::move(file)) {
    // Open one connection now so a bad path fails at start-up, not at the first request.
    idle_.push_back(std::make_unique<SqliteConnection>(file_, writer_));
    // Must follow the first open, which creates a missing file: a watch made earlier would find
    // nothing to stat and count the store as lost from the start.
    watch_ = std::make_unique<StoreWatch>(file_);
    static_cast<SqliteConnection&>(*idle_.back()).Watch(watch_.get());
    idle_.back()->ReportSpaceTo(&space_);
    open_ = 1;
}

void SqliteDatabase::LimitPages(int64_t maxPages) { pageLimit_ = maxPages; }

int64_t SqliteDatabase::PageCount() {
    auto conn = Acquire();
    auto rows = conn->Query("PRAGMA page_count", {});
    return rows.empty() ? 0 : rows[0].Int(0);
}

std::optional<std::string> SqliteDatabase::Lost() const {
    if (watch_->Intact()) return std::nullopt;
    return "the store file " + file_.string() + " was deleted or replaced";
}

SqliteDatabase::~SqliteDatabase() = default;

ConnectionLease SqliteDatabase::Acquire() {
    {
        std::lock_guard lock(poolMutex_);
        if (!idle_.empty()) {
            auto conn = std::move(idle_.back());
            idle_.pop_back();
            // A cap changed while this connection sat idle reaches it here.
            static_cast<SqliteConnection&>(*conn).LimitPages(pageLimit_);
            return ConnectionLease(*this, std::move(conn));
        }
    }
    // Opened outside the pool mutex, so a slow open does not hold up others taking or returning
    // connections.
    auto conn = std::make_unique<SqliteConnection>(file_, writer_);
    {
        std::lock_guard lock(poolMutex_);
        ++open_;
    }
    conn->Watch(watch_.get());
    conn->ReportSpaceTo(&space_);
    conn->LimitPages(pageLimit_);
    return ConnectionLease(*this, std::move(conn));
}

// Connections are made as requests need them and never capped: readers run
// beside the one writer.
PoolStats SqliteDatabase::Pool() const {
    std::lock_guard lock(poolMutex_);
    return PoolStats{open_, idle_.size(), 0, 0, 0};
}

void SqliteDatabase::Release(std::unique_ptr<SqlConnection> conn) {
    std::lock_guard lock(poolMutex_);
    idle_.push_back(std::move(conn));
}

std::string SqliteDatabase::Describe() const { return "sqlite:" + file_.string(); }

}  // namespace cloud
