#pragma once
// ID tokens (one hour) and refresh tokens. A refresh token ends when it goes
// unused for `refreshIdleMs` (30 days), at the latest `refreshMaxMs` (a year)
// after the sign-in it came from, at sign-out, and when the account is deleted
// or its e-mail or password changes. Only SHA-256 hashes are stored. Every
// token carries the time of the sign-in that first produced it, which the
// recent-sign-in rule and the refresh token's last day read.
#include <cstdint>
#include <optional>
#include <string>

#include "cloud/sql/SqlConnection.h"

namespace cloud {

struct TokenPair {
    std::string idToken;
    std::string refreshToken;
};

struct TokenOwner {
    std::string uid;
    int64_t authTimeMs = 0;
};

enum class TokenCheck { Valid, Expired, Unknown };

class TokenStore {
public:
    TokenStore(int64_t idLifetimeMs, int64_t refreshIdleMs, int64_t refreshMaxMs)
        : idLifetimeMs_(idLifetimeMs), refreshIdleMs_(refreshIdleMs), refreshMaxMs_(refreshMaxMs) {}

    TokenPair IssuePair(SqlConnection& conn, const std::string& uid, int64_t authTimeMs, int64_t nowMs) const;
    std::string IssueIdToken(SqlConnection& conn, const std::string& uid, int64_t authTimeMs, int64_t nowMs) const;

    TokenCheck CheckIdToken(SqlConnection& conn, const std::string& token, int64_t nowMs, TokenOwner& owner) const;
    // A valid refresh token's idle deadline moves on from `nowMs`; an expired
    // one is deleted. Runs in a write transaction.
    TokenCheck UseRefreshToken(SqlConnection& conn, const std::string& token, int64_t nowMs, TokenOwner& owner) const;

    // Ends one session: its refresh token and, when given, its ID token.
    void Revoke(SqlConnection& conn, const std::string& refreshToken, const std::string& idToken) const;
    void RevokeAll(SqlConnection& conn, const std::string& uid) const;

    int64_t idLifetimeMs() const { return idLifetimeMs_; }

private:
    int64_t idLifetimeMs_;
    int64_t refreshIdleMs_;
    int64_t refreshMaxMs_;
};

}  // namespace cloud
