#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "cloud/sql/SqlConnection.h"

struct sqlite3;
struct sqlite3_stmt;

namespace cloud {

class StoreWatch;

class SqliteConnection final : public SqlConnection {
public:
    SqliteConnection(const std::filesystem::path& file, std::mutex& writer);
    ~SqliteConnection() override;

    SqlRows Query(std::string_view sql, const SqlArgs& args) override;
    void QueryEach(std::string_view sql, const SqlArgs& args, const std::function<void(const SqlRow&)>& each) override;
    int64_t Exec(std::string_view sql, const SqlArgs& args) override;
    void Begin(TxKind kind) override;
    void Commit() override;
    void Rollback() override;
    void LockForTransaction(int64_t, bool) override {}  // one writer at a time already

    void ExecScript(const std::string& sql);
    // Statements that write, and commits, are refused once `watch` says the file is gone.
    void Watch(StoreWatch* watch) { watch_ = watch; }
    // Caps the file at `maxPages` pages (0: no cap); a write that needs more fails as on a full disk.
    void LimitPages(int64_t maxPages);

private:
    struct StmtDeleter {
        void operator()(sqlite3_stmt* s) const;
    };
    using Stmt = std::unique_ptr<sqlite3_stmt, StmtDeleter>;

    // Runs the statement; `each` may move the row's values away.
    void Step(std::string_view sql, const SqlArgs& args, const std::function<void(SqlRow&)>& each);
    sqlite3_stmt* Prepare(std::string_view sql, const SqlArgs& args);
    [[noreturn]] void Fail(const std::string& what, int rc) const;

    void RefuseIfLost();

    sqlite3* db_ = nullptr;
    StoreWatch* watch_ = nullptr;
    int64_t pageLimit_ = 0;
    std::unique_lock<std::mutex> writeLock_;
    std::unordered_map<std::string, Stmt> cache_;
};

}  // namespace cloud
