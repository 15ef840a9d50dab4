#pragma once
#include <string>
#include <unordered_map>

#include "cloud/sql/SqlConnection.h"

struct pg_conn;
struct pg_result;

namespace cloud {

class PostgresConnection final : public SqlConnection {
public:
    explicit PostgresConnection(const std::string& conninfo);
    ~PostgresConnection() override;

    SqlRows Query(std::string_view sql, const SqlArgs& args) override;
    int64_t Exec(std::string_view sql, const SqlArgs& args) override;
    void Begin(TxKind kind) override;
    void Commit() override;
    void Rollback() override;
    void LockForTransaction(int64_t key, bool shared) override;

    void ExecScript(const std::string& sql);

private:
    pg_result* Run(std::string_view sql, const SqlArgs& args);
    void EnsureConnected();
    const std::string& PreparedName(std::string_view sql, size_t nargs);

    pg_conn* conn_ = nullptr;
    bool inTransaction_ = false;
    std::unordered_map<std::string, std::string> prepared_;  // our SQL -> statement name
};

}  // namespace cloud
