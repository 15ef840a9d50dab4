#include "cloud/scoreboard/ScoreboardIndex.h"

#include "cloud/sql/Transaction.h"
#include "cloud/tree/TreeStore.h"

namespace cloud {
namespace {

constexpr int64_t kPruneEvery = 4096;
constexpr int64_t kLogKept = 65536;

}  // namespace

ScoreboardIndex::ScoreboardIndex(std::string parent, std::string orderBy)
    : parent_(std::move(parent)), orderBy_(std::move(orderBy)) {}

OrderKey ScoreboardIndex::ToOrderKey(const std::string& key, int cls, double num, std::string str) {
    OrderKey k;
    k.cls = static_cast<OrderClass>(cls);
    k.num = num;
    k.str = std::move(str);
    k.key = key;
    return k;
}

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
    const std::string& key = path.keys[1];
    auto before = StoredEntry(conn, key);
    auto after = EntryFromTree(conn, key);
    if (before == after) return;
    conn.LockForTransaction(kScoreboardLockKey, false);
    SaveEntry(conn, key, after);
    Log(conn, key);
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
    if (seq % kPruneEvery != 0 || seq <= kLogKept) return;
    conn.Exec("DELETE FROM sb_log WHERE seq <= ?", {seq - kLogKept});
    conn.Exec("UPDATE sb_meta SET pruned_upto = ? WHERE id = 1 AND pruned_upto < ?", {seq - kLogKept, seq - kLogKept});
}

Standing ScoreboardIndex::Query(SqlDatabase& db, size_t top, const std::string& userKey) {
    std::lock_guard lock(mutex_);
    {
        auto conn = db.Acquire();
        Transaction tx(*conn, TxKind::Read);
        Sync(*conn);
        tx.Commit();
    }
    Standing s;
    size_t n = tree_.Size();
    s.count = static_cast<int64_t>(n);
    for (size_t i = 0; i < top && i < n; ++i)
        s.top.push_back({tree_.AtIndex(n - 1 - i).key, static_cast<int64_t>(i + 1)});
    if (!userKey.empty()) {
        if (auto idx = tree_.IndexOf(userKey)) s.user = RankedChild{userKey, static_cast<int64_t>(n - *idx)};
    }
    return s;
}

void ScoreboardIndex::Sync(SqlConnection& conn) {
    if (version_ < 0) {
        FullLoad(conn);
        return;
    }
    auto meta = conn.Query("SELECT pruned_upto FROM sb_meta WHERE id = 1");
    if (!meta.empty() && version_ < meta[0].Int(0)) {
        FullLoad(conn);
        return;
    }
    auto rows = conn.Query("SELECT l.seq, l.uid, i.cls, i.num, i.str FROM sb_log l "
                           "LEFT JOIN sb_index i ON i.uid = l.uid WHERE l.seq > ? ORDER BY l.seq",
                           {version_});
    for (const auto& r : rows) {
        if (r.IsNull(1)) {
            FullLoad(conn);
            return;
        }
        const std::string& key = r.Text(1);
        if (r.IsNull(2)) tree_.Set(key, std::nullopt);
        else tree_.Set(key, ToOrderKey(key, static_cast<int>(r.Int(2)), r.Real(3), r.Text(4)));
        version_ = r.Int(0);
    }
}

void ScoreboardIndex::FullLoad(SqlConnection& conn) {
    version_ = -1;
    tree_.Clear();
    auto last = conn.Query("SELECT COALESCE(MAX(seq), 0) FROM sb_log");
    auto rows = conn.Query("SELECT uid, cls, num, str FROM sb_index");
    for (const auto& r : rows)
        tree_.Set(r.Text(0), ToOrderKey(r.Text(0), static_cast<int>(r.Int(1)), r.Real(2), r.Text(3)));
    version_ = last.at(0).Int(0);
}

}  // namespace cloud
