/*
 * Each method does its work in one SQL statement on `attempts`, with the caller supplying any time
 * it needs. Counts and marks share the table and its `window_start` column, so Mark on a counted
 * key moves its window but keeps its hits.
 */
#include "cloud/auth/RateLimiter.h"

namespace cloud {

// All three CASE arms test the old `window_start`, as an UPDATE reads the row as it was. With a
// 60000 ms window begun at 100000, a call at 159999 adds a hit; one at 160000 makes `expired`
// 100000, so hits restart at 1 and the delay is cleared.
AttemptCount RateLimiter::Count(SqlConnection& conn, const std::string& key, int64_t windowMs, int64_t nowMs) const {
    const int64_t expired = nowMs - windowMs;
    auto rows = conn.Query(
        "INSERT INTO attempts(key, window_start, hits, not_before) VALUES (?, ?, 1, 0) "
        "ON CONFLICT (key) DO UPDATE SET "
        "hits = CASE WHEN attempts.window_start <= ? THEN 1 ELSE attempts.hits + 1 END, "
        "not_before = CASE WHEN attempts.window_start <= ? THEN 0 ELSE attempts.not_before END, "
        "window_start = CASE WHEN attempts.window_start <= ? THEN excluded.window_start ELSE attempts.window_start END "
        "RETURNING hits, window_start, not_before",
        {key, nowMs, expired, expired, expired});
    if (rows.empty()) return {};
    return {rows[0].Int(0), rows[0].Int(1) + windowMs, rows[0].Int(2)};
}

void RateLimiter::Uncount(SqlConnection& conn, const std::string& key) const {
    conn.Exec("UPDATE attempts SET hits = hits - 1 WHERE key = ? AND hits > 0", {key});
}

// Changes only an existing row, so Count must have made one first; Count then hands the delay back
// until the window ends.
void RateLimiter::SetNotBefore(SqlConnection& conn, const std::string& key, int64_t atMs) const {
    conn.Exec("UPDATE attempts SET not_before = ? WHERE key = ?", {atMs, key});
}

void RateLimiter::Reset(SqlConnection& conn, const std::string& key) const {
    conn.Exec("DELETE FROM attempts WHERE key = ?", {key});
}

void RateLimiter::Mark(SqlConnection& conn, const std::string& key, int64_t nowMs) const {
    conn.Exec("INSERT INTO attempts(key, window_start, hits, not_before) VALUES (?, ?, 0, 0) "
              "ON CONFLICT (key) DO UPDATE SET window_start = excluded.window_start",
              {key, nowMs});
}

bool RateLimiter::Marked(SqlConnection& conn, const std::string& key, int64_t forMs, int64_t nowMs) const {
    return !conn.Query("SELECT 1 FROM attempts WHERE key = ? AND window_start > ?", {key, nowMs - forMs}).empty();
}

void RateLimiter::Prune(SqlConnection& conn, int64_t olderThanMs, int64_t nowMs) const {
    conn.Exec("DELETE FROM attempts WHERE window_start < ? AND not_before < ?", {nowMs - olderThanMs, nowMs});
}

}  // namespace cloud
