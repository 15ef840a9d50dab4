/*
 * Counts a finished match once and reads back players' records and standings through SQL.
 * RecordMatch works in one write transaction: it locks both players, inserts the match row, loads
 * both records, and only if the row was new rates them with Update and stores them. LoadRecord and
 * Board share one SELECT whose columns FromRow reads by position, so the two must change together.
 */
#include "cloud/versus/RatingStore.h"

#include <algorithm>

#include "cloud/sql/PostgresConnection.h"
#include "cloud/sql/SqliteConnection.h"
#include "cloud/sql/Transaction.h"

namespace cloud::versus {
namespace {

// Both dialects read these types the same way.
// The advisory lock of a player's rating (PostgreSQL; SQLite has one writer anyway).
int64_t LockKey(const std::string& uid) {
    uint64_t h = 1469598103934665603ULL;
    for (char c : "versus:" + uid) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ULL;
    // Dropping the lowest bit keeps the key within the non-negative range of int64_t.
    return static_cast<int64_t>(h >> 1);
}

void Store(SqlConnection& conn, const VersusRecord& r, int64_t nowMs) {
    conn.Exec("INSERT INTO versus_ratings(uid, rating, deviation, volatility, wins, losses, draws, updated_at) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (uid) DO UPDATE SET rating = excluded.rating, "
              "deviation = excluded.deviation, volatility = excluded.volatility, wins = excluded.wins, "
              "losses = excluded.losses, draws = excluded.draws, updated_at = excluded.updated_at",
              {r.uid, r.rating.rating, r.rating.deviation, r.rating.volatility, r.wins, r.losses, r.draws, nowMs});
}

VersusRecord FromRow(const SqlRow& row) {
    VersusRecord r;
    r.uid = row.Text(0);
    // The LEFT JOIN gives a null name when no account row matches the uid.
    r.name = row.IsNull(1) ? "" : row.Text(1);
    r.rating = {row.Real(2), row.Real(3), row.Real(4)};
    r.wins = row.Int(5);
    r.losses = row.Int(6);
    r.draws = row.Int(7);
    return r;
}

constexpr const char* kSelect =
    "SELECT r.uid, a.display_name, r.rating, r.deviation, r.volatility, r.wins, r.losses, r.draws "
    "FROM versus_ratings r LEFT JOIN accounts a ON a.uid = r.uid ";

}  // namespace

VersusRecord LoadRecord(SqlConnection& conn, const std::string& uid) {
    SqlRows rows = conn.Query(std::string(kSelect) + "WHERE r.uid = ?", {uid});
    if (!rows.empty()) return FromRow(rows[0]);
    // No row yet: the start values are returned, and nothing is written until a match is counted.
    VersusRecord r;
    r.uid = uid;
    return r;
}

std::array<VersusRecord, 2> RecordMatch(SqlDatabase& db, const std::string& matchId, const std::array<std::string, 2>& uids,
                                        int winner, const std::string& reason, int64_t nowMs) {
    auto lease = db.Acquire();
    SqlConnection& conn = *lease;
    Transaction tx(conn, TxKind::Write);
    // In key order, so two matches of the same players never wait on each other in turn.
    std::array<int64_t, 2> keys{LockKey(uids[0]), LockKey(uids[1])};
    std::sort(keys.begin(), keys.end());
    conn.LockForTransaction(keys[0], false);
    // Two uids may share a key, which is then locked once.
    if (keys[1] != keys[0]) conn.LockForTransaction(keys[1], false);
    const int64_t counted = conn.Exec(
        "INSERT INTO versus_matches(id, uid0, uid1, winner, reason, ended_at) VALUES (?, ?, ?, ?, ?, ?) "
        "ON CONFLICT (id) DO NOTHING",
        {matchId, uids[0], uids[1], static_cast<int64_t>(winner), reason, nowMs});
    // Read after the locks are taken, so that another match of these players cannot change the
    // rows between this read and the store below.
    std::array<VersusRecord, 2> before{LoadRecord(conn, uids[0]), LoadRecord(conn, uids[1])};
    // A repeat gets the records as they stand now, which may already include later matches.
    if (counted == 0) {
        tx.Commit();
        return before;
    }
    std::array<VersusRecord, 2> after = before;
    for (size_t s = 0; s < 2; ++s) {
        const double score = winner < 0 ? 0.5 : static_cast<size_t>(winner) == s ? 1.0 : 0.0;
        // Each side is rated against the other's record from before the match; using after[0] for
        // side 1 would make the result depend on the loop order.
        after[s].rating = Update(before[s].rating, {{before[1 - s].rating, score}});
        if (winner < 0) {
            ++after[s].draws;
        } else if (static_cast<size_t>(winner) == s) {
            ++after[s].wins;
        } else {
            ++after[s].losses;
        }
        Store(conn, after[s], nowMs);
    }
    tx.Commit();
    return after;
}

std::vector<VersusRecord> Board(SqlConnection& conn, size_t top) {
    std::vector<VersusRecord> out;
    for (const SqlRow& row : conn.Query(std::string(kSelect) + "ORDER BY r.rating DESC, r.uid LIMIT ?",
                                        {static_cast<int64_t>(top)}))
        out.push_back(FromRow(row));
    return out;
}

int64_t PositionOf(SqlConnection& conn, const std::string& uid) {
    SqlRows mine = conn.Query("SELECT rating FROM versus_ratings WHERE uid = ?", {uid});
    if (mine.empty()) return 0;
    // Counts who stands ahead in Board's order, with ties going by uid: if a and b share the top
    // rating, a is 1 and b is 2.
    SqlRows above = conn.Query("SELECT COUNT(*) FROM versus_ratings WHERE rating > ? OR (rating = ? AND uid < ?)",
                               {mine[0].Real(0), mine[0].Real(0), uid});
    return above.empty() ? 0 : above[0].Int(0) + 1;
}

}  // namespace cloud::versus
