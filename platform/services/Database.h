#pragma once
// The hosted JSON-tree database as the game uses it: references to child paths,
// set, remove, read once, children ordered by a child key, and the indexed
// scoreboard. Tasks complete on the main loop, like every service request.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Task.h"
#include "platform/services/DataSnapshot.h"

namespace services {

class Database;

// The children of a place ordered by one child key, lowest first.
class DatabaseQuery {
public:
    DatabaseQuery(Database& db, std::vector<std::string> keys, std::string orderBy)
        : db_(&db), keys_(std::move(keys)), orderBy_(std::move(orderBy)) {}
    engine::Task<DataSnapshot> GetValue() const;

private:
    Database* db_;
    std::vector<std::string> keys_;
    std::string orderBy_;
};

// A place in the tree; cheap to copy. Keys are checked by the service.
class DatabaseReference {
public:
    DatabaseReference(Database& db, std::vector<std::string> keys) : db_(&db), keys_(std::move(keys)) {}

    DatabaseReference Child(const std::string& key) const;
    const std::vector<std::string>& Keys() const { return keys_; }
    std::string Key() const { return keys_.empty() ? "" : keys_.back(); }

    engine::Task<engine::Unit> SetValue(nlohmann::json value) const;
    engine::Task<engine::Unit> RemoveValue() const;
    engine::Task<DataSnapshot> GetValue() const;
    DatabaseQuery OrderByChild(const std::string& childKey) const { return {*db_, keys_, childKey}; }

private:
    Database* db_;
    std::vector<std::string> keys_;
};

struct ScoreboardEntry {
    std::string key;       // the user id
    int64_t position = 0;  // 1 is the highest
    DataSnapshot value;    // public fields only
};

struct ScoreboardResult {
    int64_t count = 0;                    // every child counts, with or without a score
    std::vector<ScoreboardEntry> top;     // highest first
    std::optional<ScoreboardEntry> user;  // the asked-for user's own entry, if it has a record
};

// A level of a run with the seed the service handed out for it.
struct RunLevelSeed {
    std::string runId;
    int level = 0;
    uint64_t seed = 0;
};

// A listed player's best verified run as the service answers it, its
// proofs still Base64 text: the game reads and checks them itself.
struct BestRunLevel {
    int level = 0;
    int64_t score = 0;  // the verified end score
    std::string proofBase64;
};
struct BestRunProofs {
    std::string uid, runId;
    int64_t score = 0;
    std::vector<BestRunLevel> levels;  // in order, from the level asked for
    int next = 0;                      // the level the next answer starts at; 0 when this one ends the run
};

// A player's online versus record, from the versus board.
struct VersusStanding {
    bool rated = false;  // false: no rated match yet (the figures are zero)
    double rating = 0;
    int wins = 0, losses = 0, draws = 0;
    int64_t position = 0;  // on the board, 1 the best
};

class Database {
public:
    virtual ~Database() = default;

    DatabaseReference RootReference() { return DatabaseReference(*this, {}); }

    virtual engine::Task<engine::Unit> Set(const std::vector<std::string>& keys, nlohmann::json value) = 0;
    virtual engine::Task<engine::Unit> Remove(const std::vector<std::string>& keys) = 0;
    virtual engine::Task<DataSnapshot> Get(const std::vector<std::string>& keys) = 0;
    virtual engine::Task<DataSnapshot> GetOrderedByChild(const std::vector<std::string>& keys,
                                                          const std::string& childKey) = 0;
    // The top `top` children of "users" by `orderBy` and `userId`'s own entry,
    // computed by the service from its index.
    virtual engine::Task<ScoreboardResult> GetScoreboard(const std::string& orderBy, int top,
                                                         const std::string& userId) = 0;
    // `userId`'s online versus record. A database without a versus board fails it.
    virtual engine::Task<VersusStanding> GetVersusStanding(const std::string& userId) {
        (void)userId;
        engine::Task<VersusStanding> none;
        none.SetError({0, "This service has no versus board."});
        return none;
    }

    // Runs and their proofs, for a service whose board takes only verified
    // scores. "verified" or "open" (the client writes HighScore itself).
    virtual engine::Task<std::string> GetScoresMode() = 0;
    virtual engine::Task<RunLevelSeed> StartRun() = 0;
    // The next level's seed, or again the seed of the level still open (a resume).
    virtual engine::Task<RunLevelSeed> StartRunLevel(const std::string& runId, int level) = 0;
    // The level's proof, as Base64 text of its bytes.
    virtual engine::Task<engine::Unit> SubmitProof(const std::string& runId, int level, std::string proofBase64) = 0;
    // Anyone may ask: the proofs of `uid`'s best verified run, levels `from` on.
    virtual engine::Task<BestRunProofs> GetBestRunProofs(const std::string& uid, int from) = 0;
};

inline DatabaseReference DatabaseReference::Child(const std::string& key) const {
    auto keys = keys_;
    keys.push_back(key);
    return {*db_, std::move(keys)};
}
inline engine::Task<engine::Unit> DatabaseReference::SetValue(nlohmann::json value) const {
    return db_->Set(keys_, std::move(value));
}
inline engine::Task<engine::Unit> DatabaseReference::RemoveValue() const { return db_->Remove(keys_); }
inline engine::Task<DataSnapshot> DatabaseReference::GetValue() const { return db_->Get(keys_); }
inline engine::Task<DataSnapshot> DatabaseQuery::GetValue() const { return db_->GetOrderedByChild(keys_, orderBy_); }

}  // namespace services
