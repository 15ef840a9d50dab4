#include "cloud/auth/RateLimiter.h"

namespace cloud {

int64_t RateLimiter::BlockedForMs(SqlConnection& conn, const std::string& key, int limit, int64_t nowMs) const {
    auto rows = conn.Query("SELECT window_start, failures FROM rate_limits WHERE key = ?", {key});
    if (rows.empty()) return 0;
    const int64_t ends = rows[0].Int(0) + windowMs_;
    return ends > nowMs && rows[0].Int(1) >= limit ? ends - nowMs : 0;
}

void RateLimiter::RecordFailure(SqlConnection& conn, const std::string& key, int64_t nowMs) const {
    const int64_t expired = nowMs - windowMs_;
    conn.Exec("INSERT INTO rate_limits(key, window_start, failures) VALUES (?, ?, 1) "
              "ON CONFLICT (key) DO UPDATE SET "
              "failures = CASE WHEN rate_limits.window_start <= ? THEN 1 ELSE rate_limits.failures + 1 END, "
              "window_start = CASE WHEN rate_limits.window_start <= ? THEN excluded.window_start "
              "ELSE rate_limits.window_start END",
              {key, nowMs, expired, expired});
}

void RateLimiter::Reset(SqlConnection& conn, const std::string& key) const {
    conn.Exec("DELETE FROM rate_limits WHERE key = ?", {key});
}

}  // namespace cloud
