#pragma once
// Attempts counted per key in a fixed window, kept in the store so every
// instance sees the same counts. Counting is one statement that adds the
// attempt and returns the new count, so parallel requests cannot all read a
// count under the limit: the caller counts first, then decides, and rolls its
// transaction back to leave a refused attempt uncounted.
#include <cstdint>
#include <string>

#include "cloud/sql/SqlConnection.h"

namespace cloud {

struct AttemptCount {
    int64_t count = 0;        // attempts in the window, this one included
    int64_t windowEnds = 0;   // when the count starts again from zero
    int64_t notBefore = 0;    // a delay the caller set (SetNotBefore), 0 when none
};

class RateLimiter {
public:
    // Runs inside the caller's write transaction.
    AttemptCount Count(SqlConnection& conn, const std::string& key, int64_t windowMs, int64_t nowMs) const;
    // Takes back one attempt that turned out to be no failure.
    void Uncount(SqlConnection& conn, const std::string& key) const;
    void SetNotBefore(SqlConnection& conn, const std::string& key, int64_t atMs) const;
    void Reset(SqlConnection& conn, const std::string& key) const;

    // A mark that lasts `forMs` from its last Mark (an address an account signed in from).
    void Mark(SqlConnection& conn, const std::string& key, int64_t nowMs) const;
    bool Marked(SqlConnection& conn, const std::string& key, int64_t forMs, int64_t nowMs) const;

    // Drops counts and marks untouched for `olderThanMs`.
    void Prune(SqlConnection& conn, int64_t olderThanMs, int64_t nowMs) const;
};

}  // namespace cloud
