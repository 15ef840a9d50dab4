#pragma once
// ID tokens (one hour) and refresh tokens. A refresh token ends when it goes
// unused for `refreshIdleMs` (30 days), at the latest `refreshMaxMs` (a year)
// after the sign-in it came from, at sign-out, and when the account is deleted
// or its e-mail or password changes. Only SHA-256 hashes of refresh tokens are
// stored. ID tokens are signed (TokenKeyring) and checked without the store;
// ending a refresh token ends its session, and with it the ID tokens it gave,
// within the keyring's poll. Every token carries the time of the sign-in that
// first produced it, which the recent-sign-in rule and the refresh token's
// last day read.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "cloud/Clock.h"
#include "cloud/auth/TokenKeyring.h"
#include "cloud/sql/SqlConnection.h"

namespace cloud {

struct TokenPair {
    std::string idToken;
    std::string refreshToken;
};

struct TokenOwner {
    std::string uid;
    int64_t authTimeMs = 0;
    std::string session;  // the refresh token's, which ID tokens from it share
};

enum class TokenCheck { Valid, Expired, Unknown };

class TokenStore {
public:
    // `keyRotationMs`: how long one signing key serves; `revocationPollMs`:
    // how stale this instance's view of the keys and revocations may be.
    TokenStore(int64_t idLifetimeMs, int64_t refreshIdleMs, int64_t refreshMaxMs, const Clock& clock,
               int64_t keyRotationMs = 24 * 60 * 60 * 1000, int64_t revocationPollMs = 1000,
               const std::string& keySeal = "")
        : idLifetimeMs_(idLifetimeMs),
          refreshIdleMs_(refreshIdleMs),
          refreshMaxMs_(refreshMaxMs),
          clock_(clock),
          keyring_(std::make_unique<TokenKeyring>(idLifetimeMs, keyRotationMs, revocationPollMs, keySeal)) {}

    TokenPair IssuePair(SqlConnection& conn, const std::string& uid, int64_t authTimeMs, int64_t nowMs) const;
    // A new ID token for the session of `owner` (from UseRefreshToken).
    std::string IssueIdToken(SqlConnection& conn, const TokenOwner& owner, int64_t nowMs) const;

    TokenCheck CheckIdToken(SqlConnection& conn, const std::string& token, int64_t nowMs, TokenOwner& owner) const;
    // True for a signed ID token that reads by what this instance already
    // holds (never touches the store); false when CheckIdToken must decide.
    bool CheckKeptIdToken(const std::string& token, int64_t nowMs, TokenOwner& owner) const;
    // A valid refresh token's idle deadline moves on from `nowMs`; an expired
    // one is deleted. Runs in a write transaction.
    TokenCheck UseRefreshToken(SqlConnection& conn, const std::string& token, int64_t nowMs, TokenOwner& owner) const;

    // Ends one session: its refresh token and, when given, its ID token's.
    void Revoke(SqlConnection& conn, const std::string& refreshToken, const std::string& idToken) const;
    void RevokeAll(SqlConnection& conn, const std::string& uid) const;

    int64_t idLifetimeMs() const { return idLifetimeMs_; }

private:
    int64_t idLifetimeMs_;
    int64_t refreshIdleMs_;
    int64_t refreshMaxMs_;
    const Clock& clock_;
    std::unique_ptr<TokenKeyring> keyring_;
};

}  // namespace cloud
