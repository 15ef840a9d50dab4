#pragma once
// The JSON-tree endpoints: read, write and delete any path the access rules
// allow, children ordered by a child key, and the indexed scoreboard.
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "cloud/ServiceContext.h"
#include "cloud/http/Reply.h"
#include "cloud/scoreboard/ScoreboardIndex.h"
#include "cloud/tree/AccessRules.h"
#include "cloud/tree/ReadBudget.h"

namespace cloud {

class DatabaseApi {
public:
    explicit DatabaseApi(ServiceContext& ctx);

    // `orderBy`: the child key to order the children by, when asked.
    Reply Get(const ApiRequest& req, const Path& path, const std::optional<std::string>& orderBy);
    Reply Put(const ApiRequest& req, const Path& path, const nlohmann::json& value);
    Reply Delete(const ApiRequest& req, const Path& path);
    Reply Scoreboard(const ApiRequest& req, const std::string& orderBy, size_t top, const std::string& userKey);
    // The same answer when it can be given from what this instance holds
    // (a kept token, a board the store's notices say has not moved, every
    // row kept): it never waits on the store. None otherwise.
    std::optional<Reply> KeptScoreboard(const ApiRequest& req, const std::string& orderBy, size_t top,
                                        const std::string& userKey);

    ScoreboardIndex& index() { return index_; }

    // Removes users/UID and its scoreboard row, inside the caller's write
    // transaction (an account's deletion).
    void RemoveRecord(SqlConnection& conn, const std::string& uid);

private:
    Reply Write(const ApiRequest& req, const Path& path, const nlohmann::json& value);
    Reply ReadTree(SqlConnection& conn, const Path& path, const TreeStore::LeafFilter& filter,
                   const std::optional<std::string>& orderBy);
    nlohmann::json PublicRecord(SqlConnection& conn, const std::string& key);
    std::string PublicRecordText(SqlConnection& conn, const std::string& key);
    // Bytes of keys and values in the users/UID record `path` lies in.
    size_t RecordBytes(SqlConnection& conn, const Path& path);

    ServiceContext& ctx_;
    AccessRules rules_;
    ReadBudget readBudget_;
    ScoreboardIndex index_;

    // The public fields of recently listed players as answer text, so a top
    // list costs no store read while nobody on it changes, however much else
    // they keep. Valid for index version `version` and later, until a
    // version names the player (its log entry is written with the change).
    struct ListedRows {
        std::mutex mutex;
        uint64_t version = 0;
        std::unordered_map<std::string, std::shared_ptr<const std::string>> text;
    };
    ListedRows listed_;
};

// A stable 64-bit hash (FNV-1a) naming a store-wide lock; the same in every instance.
int64_t LockKeyFor(const std::string& text);

}  // namespace cloud
