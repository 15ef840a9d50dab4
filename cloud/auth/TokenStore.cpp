#include "cloud/auth/TokenStore.h"

#include "cloud/auth/Secrets.h"

namespace cloud {
namespace {

constexpr int64_t kIdKind = 1;
constexpr int64_t kRefreshKind = 2;
constexpr int64_t kNever = INT64_MAX;
// Expired ID tokens stay a day so a late caller hears "expired", not "unknown".
constexpr int64_t kExpiredKeptMs = 24 * 60 * 60 * 1000;

}  // namespace

std::string TokenStore::IssueIdToken(SqlConnection& conn, const std::string& uid, int64_t authTimeMs,
                                     int64_t nowMs) const {
    std::string token = NewSecretToken();
    std::string hash = HashSecret(token);
    conn.Exec("INSERT INTO tokens(hash, uid, kind, expires_at, auth_time) VALUES (?, ?, ?, ?, ?)",
              {hash, uid, kIdKind, nowMs + idLifetimeMs_, authTimeMs});
    // Sweep old ID tokens now and then (about one issue in 256) rather than on a timer.
    if (hash.compare(0, 2, "00") == 0)
        conn.Exec("DELETE FROM tokens WHERE kind = ? AND expires_at < ?", {kIdKind, nowMs - kExpiredKeptMs});
    return token;
}

TokenPair TokenStore::IssuePair(SqlConnection& conn, const std::string& uid, int64_t authTimeMs, int64_t nowMs) const {
    TokenPair pair;
    pair.idToken = IssueIdToken(conn, uid, authTimeMs, nowMs);
    pair.refreshToken = NewSecretToken();
    conn.Exec("INSERT INTO tokens(hash, uid, kind, expires_at, auth_time) VALUES (?, ?, ?, ?, ?)",
              {HashSecret(pair.refreshToken), uid, kRefreshKind, kNever, authTimeMs});
    return pair;
}

TokenCheck TokenStore::CheckIdToken(SqlConnection& conn, const std::string& token, int64_t nowMs,
                                    TokenOwner& owner) const {
    if (token.empty() || token.size() > 128) return TokenCheck::Unknown;
    auto rows = conn.Query("SELECT uid, expires_at, auth_time FROM tokens WHERE hash = ? AND kind = ?",
                           {HashSecret(token), kIdKind});
    if (rows.empty()) return TokenCheck::Unknown;
    owner.uid = rows[0].Text(0);
    owner.authTimeMs = rows[0].Int(2);
    return rows[0].Int(1) <= nowMs ? TokenCheck::Expired : TokenCheck::Valid;
}

std::optional<TokenOwner> TokenStore::FindRefreshToken(SqlConnection& conn, const std::string& token) const {
    if (token.empty() || token.size() > 128) return std::nullopt;
    auto rows = conn.Query("SELECT uid, auth_time FROM tokens WHERE hash = ? AND kind = ?",
                           {HashSecret(token), kRefreshKind});
    if (rows.empty()) return std::nullopt;
    return TokenOwner{rows[0].Text(0), rows[0].Int(1)};
}

void TokenStore::RevokeAll(SqlConnection& conn, const std::string& uid) const {
    conn.Exec("DELETE FROM tokens WHERE uid = ?", {uid});
}

}  // namespace cloud
