#include "cloud/scoreboard/ScoreboardIndex.h"

#include <algorithm>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cloud/sql/Transaction.h"
#include "cloud/tree/TreeStore.h"

namespace cloud {
namespace {

constexpr int64_t kPruneEvery = 4096;
constexpr int64_t kLogKept = 65536;
constexpr int64_t kLoadPage = 65536;

}  // namespace

ScoreboardIndex::ScoreboardIndex(std::string parent, std::string orderBy, Dialect dialect,
                                 std::vector<std::string> listedFields)
    : parent_(std::move(parent)), orderBy_(std::move(orderBy)), dialect_(dialect), listedFields_(std::move(listedFields)) {}

void ScoreboardIndex::AfterWrite(SqlConnection& conn, const Path& path, const nlohmann::json& stored) {
    if (path.IsRoot()) {
        Rebuild(conn, stored.is_object() && stored.contains(parent_) ? stored[parent_] : nlohmann::json());
        return;
    }
    if (path.keys[0] != parent_) return;
    if (path.Depth() == 1) {
        Rebuild(conn, stored);
        return;
    }
    const bool listed = path.Depth() == 2 ||
                        std::find(listedFields_.begin(), listedFields_.end(), path.keys[2]) != listedFields_.end();
    UpdateEntry(conn, path.keys[1], listed);
}

void ScoreboardIndex::UpdateEntry(SqlConnection& conn, const std::string& key, bool logAnyway) {
    auto before = StoredEntry(conn, key);
    auto after = EntryFromTree(conn, key);
    if (before != after) SaveEntry(conn, key, after);
    if (before != after || logAnyway) Log(conn, key);
}

std::optional<ScoreboardIndex::Entry> ScoreboardIndex::StoredEntry(SqlConnection& conn, const std::string& key) {
    auto rows = conn.Query("SELECT cls, num, str FROM sb_index WHERE uid = ?", {key});
    if (rows.empty()) return std::nullopt;
    return Entry{static_cast<int>(rows[0].Int(0)), rows[0].Real(1), rows[0].Text(2)};
}

std::optional<ScoreboardIndex::Entry> ScoreboardIndex::EntryFromTree(SqlConnection& conn, const std::string& key) {
    const std::string base = parent_ + "/" + key;
    const std::string sortPath = base + "/" + orderBy_;
    auto leaf = conn.Query("SELECT value FROM nodes WHERE path = ?", {sortPath});
    if (!leaf.empty()) {
        auto k = MakeOrderKey(key, nlohmann::json::parse(leaf[0].Text(0), nullptr, false));
        return Entry{static_cast<int>(k.cls), k.num, k.str};
    }
    if (TreeStore::Exists(conn, sortPath)) return Entry{static_cast<int>(OrderClass::Object), 0, ""};
    if (TreeStore::Exists(conn, base)) return Entry{static_cast<int>(OrderClass::Missing), 0, ""};
    return std::nullopt;
}

void ScoreboardIndex::SaveEntry(SqlConnection& conn, const std::string& key, const std::optional<Entry>& e) {
    if (!e) {
        conn.Exec("DELETE FROM sb_index WHERE uid = ?", {key});
        return;
    }
    conn.Exec("INSERT INTO sb_index(uid, cls, num, str) VALUES (?, ?, ?, ?) "
              "ON CONFLICT (uid) DO UPDATE SET cls = excluded.cls, num = excluded.num, str = excluded.str",
              {key, int64_t{e->cls}, e->num, e->str});
}

void ScoreboardIndex::Rebuild(SqlConnection& conn, const nlohmann::json& children) {
    // Only a write of the whole "users" subtree gets here (the API allows none);
    // it replaces every row, so two of them never overlap.
    conn.LockForTransaction(kScoreboardLockKey, false);
    conn.Exec("DELETE FROM sb_index");
    if (children.is_object()) {
        for (const auto& [key, child] : children.items()) {
            nlohmann::json sortValue = child.is_object() && child.contains(orderBy_) ? child[orderBy_] : nlohmann::json();
            auto k = MakeOrderKey(key, sortValue);
            SaveEntry(conn, key, Entry{static_cast<int>(k.cls), k.num, k.str});
        }
    }
    Log(conn, std::nullopt);
}

void ScoreboardIndex::Log(SqlConnection& conn, const std::optional<std::string>& key) {
    SqlValue v = key ? SqlValue(*key) : SqlValue(std::monostate{});
    auto rows = conn.Query("INSERT INTO sb_log(uid) VALUES (?) RETURNING seq", {v});
    int64_t seq = rows.at(0).Int(0);
    if (dialect_ == Dialect::Postgres) {
        // Sent at commit; several in one transaction arrive as one.
        conn.Query("SELECT pg_notify(?, '')", {std::string(kLogChannel)});
        conn.OnCommit([this] { ++ownCommits_; });
    }
    if (seq % kPruneEvery != 0 || seq <= kLogKept) return;
    conn.Exec("DELETE FROM sb_log WHERE seq <= ?", {seq - kLogKept});
    conn.Exec("UPDATE sb_meta SET pruned_upto = ? WHERE id = 1 AND pruned_upto < ?", {seq - kLogKept, seq - kLogKept});
}

// ---- reading

ScoreboardIndex::Probe ScoreboardIndex::ProbeLog(SqlConnection& conn, int64_t horizon) {
    // SQLite commits one writer at a time, in sequence order: the next entry
    // is all a replay needs to read from. PostgreSQL: every transaction below
    // the snapshot's xmin has ended, so only entries of transactions from
    // there on can still appear.
    const char* sql = dialect_ == Dialect::Postgres
                          ? "SELECT (SELECT COALESCE(MAX(seq), 0) FROM sb_log), "
                            "(SELECT COUNT(*) FROM sb_log WHERE txid >= ?), "
                            "pg_snapshot_xmin(pg_current_snapshot())::text::bigint"
                          : "SELECT (SELECT COALESCE(MAX(seq), 0) FROM sb_log), "
                            "(SELECT COUNT(*) FROM sb_log WHERE seq >= ?), "
                            "(SELECT COALESCE(MAX(seq), 0) FROM sb_log) + 1";
    auto rows = conn.Query(sql, {horizon});
    return {rows.at(0).Int(0), rows.at(0).Int(1), rows.at(0).Int(2)};
}

std::optional<uint64_t> ScoreboardIndex::Heard() const {
    if (!notices_) return std::nullopt;
    auto n = notices_->Heard();
    if (!n) return std::nullopt;
    return *n + ownCommits_.load();
}

bool ScoreboardIndex::Unmoved(const IndexSnapshot& s) const {
    if (!s.heard) return false;
    auto now = Heard();
    return now && *now == *s.heard;
}

void ScoreboardIndex::Confirm(const std::shared_ptr<const IndexSnapshot>& cur, uint64_t heard) {
    // A notice whose commit the version already held, or a reconnect: the
    // same version under the new count (a copy of block pointers, rare).
    std::unique_lock lock(replayMutex_, std::try_to_lock);
    if (!lock.owns_lock() || current_.load() != cur || (cur->heard && *cur->heard >= heard)) return;
    auto next = std::make_shared<IndexSnapshot>(*cur);
    next->heard = heard;
    current_.store(std::shared_ptr<const IndexSnapshot>(std::move(next)));
}

std::shared_ptr<const IndexSnapshot> ScoreboardIndex::CurrentIfFresh(SqlConnection& conn,
                                                                     std::optional<uint64_t> heardBefore) {
    auto cur = current_.load();
    if (!cur) return nullptr;
    if (Unmoved(*cur)) return cur;
    auto p = ProbeLog(conn, cur->mark.horizon);
    if (p.maxSeq != cur->mark.maxSeq || p.window != cur->mark.window) return nullptr;
    if (heardBefore) Confirm(cur, *heardBefore);
    return cur;
}

std::shared_ptr<const IndexSnapshot> ScoreboardIndex::Fresh(SqlConnection& conn) {
    const uint64_t begunBefore = replaysBegun_.load();
    if (auto cur = current_.load(); cur && Unmoved(*cur)) return cur;
    if (current_.load()) {
        // The common case: one cheap look at the log, no lock, no copy.
        const auto heard = Heard();
        Transaction tx(conn, TxKind::Read);
        auto cur = CurrentIfFresh(conn, heard);
        tx.Commit();
        if (cur) return cur;
    }
    std::lock_guard lock(replayMutex_);
    // A replay that began after this query did has seen every commit this
    // query could ask for: the queries that queued behind it take its
    // version rather than each asking the store again.
    auto now = current_.load();
    if (now && now->replayNo > begunBefore) return now;
    return Replay(conn);
}

std::shared_ptr<const IndexSnapshot> ScoreboardIndex::Replay(SqlConnection& conn) {
    // A new snapshot, begun after the last replay ended: it sees at least
    // what that one saw, so versions only move forward.
    const uint64_t replayNo = ++replaysBegun_;
    // Taken before the snapshot: a commit the snapshot misses is heard after.
    const auto heard = Heard();
    Transaction tx(conn, TxKind::Read);
    auto cur = current_.load();
    std::shared_ptr<IndexSnapshot> next;
    if (cur) {
        auto p = ProbeLog(conn, cur->mark.horizon);
        if (p.maxSeq == cur->mark.maxSeq && p.window == cur->mark.window) {
            tx.Commit();
            return cur;  // another query replayed it while this one waited
        }
        auto meta = conn.Query("SELECT pruned_upto FROM sb_meta WHERE id = 1");
        const bool pruned = !meta.empty() && cur->mark.maxSeq < meta[0].Int(0);
        if (!pruned) {
            next = std::make_shared<IndexSnapshot>(*cur);
            next->basedOn = cur->replayNo;
            next->touched.clear();
            const char* sql = dialect_ == Dialect::Postgres
                                  ? "SELECT l.seq, l.uid, i.cls, i.num, i.str FROM sb_log l "
                                    "LEFT JOIN sb_index i ON i.uid = l.uid WHERE l.txid >= ? ORDER BY l.seq"
                                  : "SELECT l.seq, l.uid, i.cls, i.num, i.str FROM sb_log l "
                                    "LEFT JOIN sb_index i ON i.uid = l.uid WHERE l.seq >= ? ORDER BY l.seq";
            bool reset = false;
            conn.QueryEach(sql, {cur->mark.horizon}, [&](const SqlRow& r) {
                if (reset) return;
                if (r.IsNull(1)) {
                    auto& seen = next->resetsSeen;
                    reset = std::find(seen.begin(), seen.end(), r.Int(0)) == seen.end();
                    return;
                }
                next->touched.push_back(r.Text(1));
                if (r.IsNull(2)) next->Set(r.Text(1), std::nullopt);
                else next->Set(r.Text(1), Entry{static_cast<int>(r.Int(2)), r.Real(3), r.Text(4)});
            });
            if (reset) next.reset();
        }
    }
    const bool loaded = !next;
    if (loaded) next = FullLoad(conn);
    auto p = ProbeLog(conn, 0);
    const int64_t horizon = p.horizon;
    p = ProbeLog(conn, horizon);
    next->mark = {p.maxSeq, horizon, p.window};
    next->replayNo = replayNo;
    next->heard = heard;
    // Whole-index resets the next replay reads again must not run twice.
    next->resetsSeen.clear();
    const char* resets = dialect_ == Dialect::Postgres ? "SELECT seq FROM sb_log WHERE uid IS NULL AND txid >= ?"
                                                       : "SELECT seq FROM sb_log WHERE uid IS NULL AND seq >= ?";
    for (const auto& r : conn.Query(resets, {horizon})) next->resetsSeen.push_back(r.Int(0));
    tx.Commit();
    next->Seal();
    std::shared_ptr<const IndexSnapshot> published = std::move(next);
    current_.store(published);
#if defined(__GLIBC__)
    // A load sorts copies of every row (tens of MiB at a million children)
    // and the heap would keep them once freed.
    if (loaded) malloc_trim(0);
#endif
    return published;
}

std::shared_ptr<IndexSnapshot> ScoreboardIndex::FullLoad(SqlConnection& conn) {
    auto next = std::make_shared<IndexSnapshot>();
    auto add = [&](const SqlRow& r) {
        next->Append(r.Text(0), Entry{static_cast<int>(r.Int(1)), r.Real(2), r.Text(3)});
    };
    if (dialect_ == Dialect::Sqlite) {
        // Streamed: the rows are never all in memory at once as SQL values.
        conn.QueryEach("SELECT uid, cls, num, str FROM sb_index", {}, add);
    } else {
        // Pages by key, in the transaction's one snapshot, so the load holds
        // one page of results at a time.
        std::string after;
        for (;;) {
            int64_t n = 0;
            conn.QueryEach("SELECT uid, cls, num, str FROM sb_index WHERE uid > ? ORDER BY uid LIMIT ?", {after, kLoadPage},
                           [&](const SqlRow& r) {
                               add(r);
                               after = r.Text(0);
                               ++n;
                           });
            if (n < kLoadPage) break;
        }
    }
    return next;
}

Standing ScoreboardIndex::Query(SqlConnection& conn, size_t top, const std::string& userKey) {
    return Read(Fresh(conn), top, userKey);
}

Standing ScoreboardIndex::Read(std::shared_ptr<const IndexSnapshot> snap, size_t top, const std::string& userKey) {
    Standing s;
    s.version = snap;
    s.count = static_cast<int64_t>(snap->Count());
    int64_t position = 0;
    for (auto& key : snap->Top(top)) s.top.push_back({std::move(key), ++position});
    if (!userKey.empty()) {
        if (auto p = snap->PositionOf(userKey)) s.user = RankedChild{userKey, *p};
    }
    return s;
}

}  // namespace cloud
