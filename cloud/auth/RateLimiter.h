#pragma once
// Failed sign-ins counted per key ("account:..." or "address:...") in a fixed
// window, kept in the store so every instance sees the same counts.
#include <cstdint>
#include <string>

#include "cloud/sql/SqlConnection.h"

namespace cloud {

class RateLimiter {
public:
    explicit RateLimiter(int64_t windowMs) : windowMs_(windowMs) {}

    bool Blocked(SqlConnection& conn, const std::string& key, int limit, int64_t nowMs) const {
        return BlockedForMs(conn, key, limit, nowMs) > 0;
    }
    // How long the key stays blocked from now (0: it is not).
    int64_t BlockedForMs(SqlConnection& conn, const std::string& key, int limit, int64_t nowMs) const;
    void RecordFailure(SqlConnection& conn, const std::string& key, int64_t nowMs) const;
    void Reset(SqlConnection& conn, const std::string& key) const;

private:
    int64_t windowMs_;
};

}  // namespace cloud
