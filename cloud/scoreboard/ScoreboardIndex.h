#pragma once
// The scoreboard of "users" ordered by one child key, answered from an index
// instead of a walk over every record.
//
// The store keeps the index (`sb_index`: one row per child with its order key)
// and a change log (`sb_log`). Each instance keeps the same index in memory as
// an order-statistics tree and, before each query, replays the log entries it
// has not seen, so several instances on one database agree without talking to
// each other. Writers that change the index take one store-wide lock before
// they log, so log order is commit order.
#include <cstdint>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cloud/scoreboard/RankTree.h"
#include "cloud/sql/SqlDatabase.h"
#include "cloud/tree/Path.h"

namespace cloud {

struct RankedChild {
    std::string key;
    int64_t position = 0;  // 1 is the highest
};

struct Standing {
    std::vector<RankedChild> top;
    std::optional<RankedChild> user;
    int64_t count = 0;
};

class ScoreboardIndex {
public:
    ScoreboardIndex(std::string parent, std::string orderBy);

    const std::string& parent() const { return parent_; }
    const std::string& orderBy() const { return orderBy_; }

    // Brings the stored index up to date after `path` was set to `stored`.
    // Runs inside the writer's transaction, after the tree write.
    void AfterWrite(SqlConnection& conn, const Path& path, const nlohmann::json& stored);

    Standing Query(SqlDatabase& db, size_t top, const std::string& userKey);

private:
    struct Entry {
        int cls;
        double num;
        std::string str;
        bool operator==(const Entry&) const = default;
    };
    std::optional<Entry> StoredEntry(SqlConnection& conn, const std::string& key);
    std::optional<Entry> EntryFromTree(SqlConnection& conn, const std::string& key);
    void SaveEntry(SqlConnection& conn, const std::string& key, const std::optional<Entry>& e);
    void Rebuild(SqlConnection& conn, const nlohmann::json& children);
    void Log(SqlConnection& conn, const std::optional<std::string>& key);

    void Sync(SqlConnection& conn);
    void FullLoad(SqlConnection& conn);
    static OrderKey ToOrderKey(const std::string& key, int cls, double num, std::string str);

    std::string parent_;
    std::string orderBy_;

    std::mutex mutex_;
    RankTree tree_;
    int64_t version_ = -1;  // last log entry applied; -1 before the first load
};

inline constexpr int64_t kScoreboardLockKey = 0x5043'5342;  // store-wide lock of the index log

}  // namespace cloud
