#pragma once
// SQLite in WAL mode: readers run beside the one writer. Writers are queued on
// an in-process mutex before they take SQLite's own lock, so a busy store never
// falls into SQLite's sleeping busy handler.
#include <filesystem>
#include <mutex>
#include <vector>

#include "cloud/sql/SqlDatabase.h"

namespace cloud {

class SqliteDatabase final : public SqlDatabase {
public:
    // Opens (creating if needed) the file; throws SqlError when it cannot.
    explicit SqliteDatabase(std::filesystem::path file);
    ~SqliteDatabase() override;

    Dialect dialect() const override { return Dialect::Sqlite; }
    ConnectionLease Acquire() override;
    std::string Describe() const override;

private:
    void Release(std::unique_ptr<SqlConnection> conn) override;

    std::filesystem::path file_;
    std::mutex writer_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
};

}  // namespace cloud
