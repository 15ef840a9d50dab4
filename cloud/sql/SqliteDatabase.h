#pragma once
// SQLite in WAL mode: readers run beside the one writer. Writers are queued on
// an in-process mutex before they take SQLite's own lock, so a busy store never
// falls into SQLite's sleeping busy handler.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <vector>

#include "cloud/sql/SqlDatabase.h"

namespace cloud {

// Whether the file is still the one the store opened. Deleted or replaced
// under a running server, every connection would go on writing into the old,
// unlinked file and lose it all at the next start; so once it is gone the
// store refuses writes until a restart looks at the file again.
class StoreWatch {
public:
    explicit StoreWatch(std::filesystem::path file);
    // True while the file is the one opened (checked on every call).
    bool Intact();
    bool lost() const { return lost_; }

private:
    std::filesystem::path file_;
    unsigned long long device_ = 0, inode_ = 0;
    std::atomic<bool> lost_{false};
};

class SqliteDatabase final : public SqlDatabase {
public:
    // Opens (creating if needed) the file; throws SqlError when it cannot.
    explicit SqliteDatabase(std::filesystem::path file);
    ~SqliteDatabase() override;

    Dialect dialect() const override { return Dialect::Sqlite; }
    ConnectionLease Acquire() override;
    std::string Describe() const override;
    std::optional<std::string> Lost() const override;
    // Caps the file's size in pages from the next use of each connection on
    // (0: no cap): the store then fails writes as on a full disk, which is
    // how the tests fill it.
    void LimitPages(int64_t maxPages);
    int64_t PageCount();
    PoolStats Pool() const override;

private:
    void Release(std::unique_ptr<SqlConnection> conn) override;

    std::filesystem::path file_;
    std::unique_ptr<StoreWatch> watch_;
    std::mutex writer_;
    mutable std::mutex poolMutex_;
    size_t open_ = 0;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
    std::atomic<int64_t> pageLimit_{0};
};

}  // namespace cloud
