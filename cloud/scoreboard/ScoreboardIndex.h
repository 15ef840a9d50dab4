#pragma once
// The scoreboard of "users" ordered by one child key, answered from an index
// instead of a walk over every record.
//
// The store keeps the index (`sb_index`: one row per child with its order key)
// and a change log (`sb_log`: which child changed). Each instance keeps the
// same index in memory as an immutable version (IndexSnapshot) and, before a
// query, asks the store whether the log has entries that version lacks; only
// then does one thread replay them into a new version and publish it.
// Queries never wait for each other: they share the published version. On
// PostgreSQL every commit to the log also notifies `kLogChannel`; an instance
// that hears the notices asks the store only once one has come in since its
// version was made (its own commits count at once), so a query costs the
// store nothing while the board stands still.
//
// Writers take no store-wide lock. On SQLite they are one at a time anyway,
// so the log's sequence is commit order. On PostgreSQL a sequence number can
// commit after a higher one, so each entry also records its transaction, and
// replay reads again every entry of a transaction that was still running
// when the last replay ran (the snapshot's xmin). Replay is idempotent: an
// entry only says which child changed, and the child's row is read as the
// replaying snapshot sees it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "cloud/scoreboard/IndexSnapshot.h"
#include "cloud/sql/ChangeNotices.h"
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
    std::shared_ptr<const IndexSnapshot> version;  // the one it was read from
};

class ScoreboardIndex {
public:
    // A write of any of `listedFields` (or of a whole child) is logged even
    // when the order does not move, so whatever keeps copies of those fields
    // (the scoreboard's answer) learns of it from the log, on every instance.
    ScoreboardIndex(std::string parent, std::string orderBy, Dialect dialect,
                    std::vector<std::string> listedFields = {});

    // Where the store says the log moved (PostgreSQL's notices): a query then
    // asks the store only after a notice, instead of every time.
    void FollowNotices(std::shared_ptr<ChangeNotices> notices) { notices_ = std::move(notices); }

    const std::string& parent() const { return parent_; }
    const std::string& orderBy() const { return orderBy_; }

    // Brings the stored index up to date after `path` was set to `stored`.
    // Runs inside the writer's transaction, after the tree write.
    void AfterWrite(SqlConnection& conn, const Path& path, const nlohmann::json& stored);

    // Re-derives the row of child `key` from the tree as it stands in the
    // caller's write transaction and logs it when it changed. The caller holds
    // the record's lock (every write of a record does), so two changes of one
    // child are logged in the order they commit. Anything that writes the
    // order-by field by itself calls this after the write.
    // `logAnyway`: log the child even when its row stays the same.
    void UpdateEntry(SqlConnection& conn, const std::string& key, bool logAnyway = false);

    // `conn` is outside any transaction; the query runs its own.
    Standing Query(SqlConnection& conn, size_t top, const std::string& userKey);
    // The top `top` and the position of `userKey` in one version.
    static Standing Read(std::shared_ptr<const IndexSnapshot> version, size_t top, const std::string& userKey);

    // The published version if the store's log has not moved past it, asked
    // in the caller's open read transaction (so a caller can check a token,
    // look at the log and read rows in one); null when a replay is due:
    // then end the transaction and call Fresh().
    // `heardBefore`: Heard() read before that transaction began, which lets
    // a look that finds nothing new stand for the notices heard since.
    std::shared_ptr<const IndexSnapshot> CurrentIfFresh(SqlConnection& conn,
                                                        std::optional<uint64_t> heardBefore = std::nullopt);
    // The notices heard and this instance's own commits to the log; none
    // while notices may be missed (or the store sends none).
    std::optional<uint64_t> Heard() const;

    // The version queries answer from now, brought up to date with the store;
    // never torn, never changed after it is returned.
    std::shared_ptr<const IndexSnapshot> Fresh(SqlConnection& conn);

    // The published version when the store's notices say the log has not
    // moved since it was made; null when they cannot say (then ask the store).
    std::shared_ptr<const IndexSnapshot> CurrentIfUnmoved() const {
        auto cur = current_.load();
        return cur && Unmoved(*cur) ? cur : nullptr;
    }

    // The published version as it is, without asking the store (null before
    // the first query).
    std::shared_ptr<const IndexSnapshot> Current() const { return current_.load(); }

private:
    using Entry = IndexSnapshot::Entry;
    std::optional<Entry> StoredEntry(SqlConnection& conn, const std::string& key);
    std::optional<Entry> EntryFromTree(SqlConnection& conn, const std::string& key);
    void SaveEntry(SqlConnection& conn, const std::string& key, const std::optional<Entry>& e);
    void Rebuild(SqlConnection& conn, const nlohmann::json& children);
    void Log(SqlConnection& conn, const std::optional<std::string>& key);

    struct Probe {
        int64_t maxSeq, window, horizon;
    };
    Probe ProbeLog(SqlConnection& conn, int64_t horizon);
    std::shared_ptr<const IndexSnapshot> Replay(SqlConnection& conn);
    bool Unmoved(const IndexSnapshot& s) const;
    // `cur`, still current, found up to date with notices up to `heard`.
    void Confirm(const std::shared_ptr<const IndexSnapshot>& cur, uint64_t heard);
    std::shared_ptr<IndexSnapshot> FullLoad(SqlConnection& conn);

    std::string parent_;
    std::string orderBy_;
    Dialect dialect_;
    std::vector<std::string> listedFields_;

    std::atomic<std::shared_ptr<const IndexSnapshot>> current_;
    std::mutex replayMutex_;
    std::atomic<uint64_t> replaysBegun_{0};
    std::shared_ptr<ChangeNotices> notices_;
    std::atomic<uint64_t> ownCommits_{0};  // log entries this instance committed, counted once committed  // one replay at a time; queries never take it when the store has nothing new
};

inline constexpr const char* kLogChannel = "pf_sb_log";
inline constexpr int64_t kScoreboardLockKey = 0x5043'5342;  // store-wide lock for a rebuild of the whole index

}  // namespace cloud
