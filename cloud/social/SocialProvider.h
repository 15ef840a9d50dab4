#pragma once
// A demo social-network identity provider on the same server, standing in for a
// real network's login kit: a login names an account and gets an access token;
// the token reads the account's picture and signs in to the service.
#include <optional>
#include <string>

#include "cloud/Clock.h"
#include "cloud/sql/SqlConnection.h"

namespace cloud {

struct SocialAccount {
    std::string account;      // the network's stable id for the person
    std::string displayName;
};

class SocialProvider {
public:
    SocialProvider(const Clock& clock, int64_t tokenLifetimeMs) : clock_(clock), lifetimeMs_(tokenLifetimeMs) {}

    std::string IssueToken(SqlConnection& conn, const SocialAccount& who) const;
    std::optional<SocialAccount> Resolve(SqlConnection& conn, const std::string& token) const;

private:
    const Clock& clock_;
    int64_t lifetimeMs_;
};

}  // namespace cloud
