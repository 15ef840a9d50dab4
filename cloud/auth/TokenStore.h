#pragma once
// ID tokens (one hour) and refresh tokens (until the account is deleted or its
// e-mail or password changes). Only SHA-256 hashes are stored. Every token
// carries the time of the sign-in that first produced it, which the
// recent-sign-in rule reads.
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
    explicit TokenStore(int64_t idLifetimeMs) : idLifetimeMs_(idLifetimeMs) {}

    TokenPair IssuePair(SqlConnection& conn, const std::string& uid, int64_t authTimeMs, int64_t nowMs) const;
    std::string IssueIdToken(SqlConnection& conn, const std::string& uid, int64_t authTimeMs, int64_t nowMs) const;

    TokenCheck CheckIdToken(SqlConnection& conn, const std::string& token, int64_t nowMs, TokenOwner& owner) const;
    std::optional<TokenOwner> FindRefreshToken(SqlConnection& conn, const std::string& token) const;

    void RevokeAll(SqlConnection& conn, const std::string& uid) const;

    int64_t idLifetimeMs() const { return idLifetimeMs_; }

private:
    int64_t idLifetimeMs_;
};

}  // namespace cloud
