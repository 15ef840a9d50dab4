#include "cloud/auth/TokenStore.h"

#include <algorithm>

#include "cloud/auth/Secrets.h"

namespace cloud {
namespace {

constexpr int64_t kIdKind = 1;
constexpr int64_t kRefreshKind = 2;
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
              {HashSecret(pair.refreshToken), uid, kRefreshKind,
               std::min(nowMs + refreshIdleMs_, authTimeMs + refreshMaxMs_), authTimeMs});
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

TokenCheck TokenStore::UseRefreshToken(SqlConnection& conn, const std::string& token, int64_t nowMs,
                                       TokenOwner& owner) const {
    if (token.empty() || token.size() > 128) return TokenCheck::Unknown;
    const std::string hash = HashSecret(token);
    auto rows = conn.Query("SELECT uid, auth_time, expires_at FROM tokens WHERE hash = ? AND kind = ?",
                           {hash, kRefreshKind});
    if (rows.empty()) return TokenCheck::Unknown;
    owner.uid = rows[0].Text(0);
    owner.authTimeMs = rows[0].Int(1);
    // Stores from before the deadlines hold refresh tokens that never expire:
    // the sign-in time still gives them their last day.
    const int64_t last = std::min(rows[0].Int(2), owner.authTimeMs + refreshMaxMs_);
    if (last <= nowMs) {
        conn.Exec("DELETE FROM tokens WHERE hash = ?", {hash});
        return TokenCheck::Expired;
    }
    conn.Exec("UPDATE tokens SET expires_at = ? WHERE hash = ?",
              {std::min(nowMs + refreshIdleMs_, owner.authTimeMs + refreshMaxMs_), hash});
    return TokenCheck::Valid;
}

void TokenStore::Revoke(SqlConnection& conn, const std::string& refreshToken, const std::string& idToken) const {
    if (!refreshToken.empty() && refreshToken.size() <= 128)
        conn.Exec("DELETE FROM tokens WHERE hash = ? AND kind = ?", {HashSecret(refreshToken), kRefreshKind});
    if (!idToken.empty() && idToken.size() <= 128)
        conn.Exec("DELETE FROM tokens WHERE hash = ? AND kind = ?", {HashSecret(idToken), kIdKind});
}

void TokenStore::RevokeAll(SqlConnection& conn, const std::string& uid) const {
    conn.Exec("DELETE FROM tokens WHERE uid = ?", {uid});
}

}  // namespace cloud
