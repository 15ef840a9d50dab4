#pragma once
// What every part of the service shares for the life of the process.
#include <algorithm>
#include <thread>

#include "cloud/Clock.h"
#include "cloud/CloudOptions.h"
#include "cloud/auth/PasswordHasher.h"
#include "cloud/auth/RateLimiter.h"
#include "cloud/auth/TokenStore.h"
#include "cloud/mail/Mailer.h"
#include "cloud/social/SocialProvider.h"
#include "cloud/sql/ReadReplicas.h"
#include "cloud/sql/SqlDatabase.h"

namespace cloud {

// How many password hashes fit in the options' budget at once (at least one).
inline size_t HashSlots(const CloudOptions& opts) {
    if (opts.hashBudgetBytes == 0) return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
    return std::max<size_t>(1, opts.hashBudgetBytes / std::max<size_t>(opts.argon2MemLimitBytes, 1));
}

struct ServiceContext {
    ServiceContext(SqlDatabase& database, const CloudOptions& opts, const Clock& clk, Mailer& mail)
        : db(database),
          options(opts),
          clock(clk),
          mailer(mail),
          hasher(opts.argon2OpsLimit, opts.argon2MemLimitBytes, HashSlots(opts)),
          tokens(opts.idTokenLifetimeMs, opts.refreshIdleMs, opts.refreshMaxMs, clk, opts.tokenKeyRotationMs,
                 opts.revocationPollMs, opts.tokenKeySeal),
          social(clk, opts.socialTokenLifetimeMs) {}

    SqlDatabase& db;
    const CloudOptions& options;
    const Clock& clock;
    Mailer& mailer;
    PasswordHasher hasher;
    TokenStore tokens;
    RateLimiter limiter;
    SocialProvider social;
    // Where reads that may be a little stale go; none: the primary.
    ReadReplicas* replicas = nullptr;

    // Runs `read(SqlDatabase&)` on a fresh-enough replica or the primary.
    template <class F>
    auto StaleRead(F&& read) {
        if (replicas) return replicas->Read(std::forward<F>(read));
        return read(db);
    }
};

// One API call as the handlers see it, already parsed.
struct ApiRequest {
    std::string bearer;         // the ID token of "Authorization: Bearer ..."
    std::string remoteAddress;  // the peer, for per-address limits
    nlohmann::json body = nlohmann::json::object();
};

}  // namespace cloud
