/*
 * Issues, checks and ends the tokens of a sign-in. IssuePair stores a refresh token as its hash
 * and has the keyring sign an ID token that carries a session id cut from that hash.
 * UseRefreshToken finds the row again, moves its deadline and fills in the owner that IssueIdToken
 * needs for a further ID token of the same session. Ending a session takes two steps on the
 * caller's connection: the refresh row is deleted, and the keyring records the session as revoked
 * so that ID tokens already handed out stop reading.
 */
#include "cloud/auth/TokenStore.h"

#include <algorithm>
#include <vector>

#include "cloud/auth/Secrets.h"

namespace cloud {
namespace {

constexpr int64_t kIdKind = 1;
constexpr int64_t kRefreshKind = 2;

// The first 32 hex digits are the 16 bytes that Sign packs into an ID token. Since they come from
// the stored hash, RevokeAll can name a session without having its refresh token.
std::string SessionOf(const std::string& refreshHash) { return refreshHash.substr(0, 32); }

}  // namespace

std::string TokenStore::IssueIdToken(SqlConnection& conn, const TokenOwner& owner, int64_t nowMs) const {
    return keyring_->Sign(conn, {owner.uid, owner.session, owner.authTimeMs, nowMs + idLifetimeMs_}, nowMs);
}

TokenPair TokenStore::IssuePair(SqlConnection& conn, const std::string& uid, int64_t authTimeMs, int64_t nowMs) const {
    TokenPair pair;
    pair.refreshToken = NewSecretToken();
    const std::string hash = HashSecret(pair.refreshToken);
    conn.Exec("INSERT INTO tokens(hash, uid, kind, expires_at, auth_time) VALUES (?, ?, ?, ?, ?)",
              {hash, uid, kRefreshKind, std::min(nowMs + refreshIdleMs_, authTimeMs + refreshMaxMs_), authTimeMs});
    pair.idToken = IssueIdToken(conn, {uid, authTimeMs, SessionOf(hash)}, nowMs);
    // ID tokens an older build kept in the store go now and then (about one sign-in in 256).
    if (hash.compare(0, 2, "00") == 0) conn.Exec("DELETE FROM tokens WHERE kind = ? AND expires_at < ?", {kIdKind, nowMs});
    return pair;
}

// For a signed token `owner` is filled only when the result is Valid. A token found in the store
// fills `uid` and `authTimeMs` even when Expired, and leaves `session` as the caller passed it.
TokenCheck TokenStore::CheckIdToken(SqlConnection& conn, const std::string& token, int64_t nowMs,
                                    TokenOwner& owner) const {
    if (TokenKeyring::LooksSigned(token)) {
        IdClaims claims;
        switch (keyring_->Check(conn, token, nowMs, claims)) {
            case SignatureCheck::Valid: break;
            case SignatureCheck::Expired: return TokenCheck::Expired;
            case SignatureCheck::Unknown:
            case SignatureCheck::Revoked: return TokenCheck::Unknown;
        }
        owner = {claims.uid, claims.authTimeMs, claims.session};
        return TokenCheck::Valid;
    }
    // A random ID token an older build kept in the store, until it expires.
    if (token.empty() || token.size() > 128) return TokenCheck::Unknown;
    auto rows = conn.Query("SELECT uid, expires_at, auth_time FROM tokens WHERE hash = ? AND kind = ?",
                           {HashSecret(token), kIdKind});
    if (rows.empty()) return TokenCheck::Unknown;
    owner.uid = rows[0].Text(0);
    owner.authTimeMs = rows[0].Int(2);
    return rows[0].Int(1) <= nowMs ? TokenCheck::Expired : TokenCheck::Valid;
}

// False does not mean the token is bad, only that memory could not settle it; CheckIdToken gives
// the answer.
bool TokenStore::CheckKeptIdToken(const std::string& token, int64_t nowMs, TokenOwner& owner) const {
    IdClaims claims;
    if (!keyring_->CheckKept(token, nowMs, claims)) return false;
    owner = {claims.uid, claims.authTimeMs, claims.session};
    return true;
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
    owner.session = SessionOf(hash);
    // Stores from before the deadlines hold refresh tokens that never expire:
    // the sign-in time still gives them their last day.
    const int64_t last = std::min(rows[0].Int(2), owner.authTimeMs + refreshMaxMs_);
    // A deadline equal to now has passed. The row goes at once, though `owner` is already filled
    // in.
    if (last <= nowMs) {
        conn.Exec("DELETE FROM tokens WHERE hash = ?", {hash});
        return TokenCheck::Expired;
    }
    // Each use extends the idle time but never beyond the limit counted from sign-in: with 30 idle
    // days and a maximum of 90, a use on day 70 gives day 90, not day 100.
    conn.Exec("UPDATE tokens SET expires_at = ? WHERE hash = ?",
              {std::min(nowMs + refreshIdleMs_, owner.authTimeMs + refreshMaxMs_), hash});
    return TokenCheck::Valid;
}

void TokenStore::Revoke(SqlConnection& conn, const std::string& refreshToken, const std::string& idToken) const {
    const int64_t now = clock_.NowMs();
    std::vector<std::string> sessions;
    if (!refreshToken.empty() && refreshToken.size() <= 128) {
        const std::string hash = HashSecret(refreshToken);
        if (conn.Exec("DELETE FROM tokens WHERE hash = ? AND kind = ?", {hash, kRefreshKind}) > 0)
            sessions.push_back(SessionOf(hash));
    }
    IdClaims claims;
    // Open ignores expiry, so an ID token that has run out can still end its session.
    if (TokenKeyring::LooksSigned(idToken) && keyring_->Open(conn, idToken, now, claims)) {
        // Both tokens of one sign-in give the same session, which is listed once; tokens of
        // different sign-ins end both sessions.
        if (sessions.empty() || sessions[0] != claims.session) sessions.push_back(claims.session);
    } else if (!idToken.empty() && idToken.size() <= 128) {
        conn.Exec("DELETE FROM tokens WHERE hash = ? AND kind = ?", {HashSecret(idToken), kIdKind});
    }
    keyring_->RevokeSessions(conn, sessions, now);
}

void TokenStore::RevokeAll(SqlConnection& conn, const std::string& uid) const {
    std::vector<std::string> sessions;
    // The session ids exist only as prefixes of these hashes, so they must be read before the
    // DELETE below removes the rows.
    for (const auto& r : conn.Query("SELECT hash FROM tokens WHERE uid = ? AND kind = ?", {uid, kRefreshKind}))
        sessions.push_back(SessionOf(r.Text(0)));
    keyring_->RevokeSessions(conn, sessions, clock_.NowMs());
    conn.Exec("DELETE FROM tokens WHERE uid = ?", {uid});
}

}  // namespace cloud
