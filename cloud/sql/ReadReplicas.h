#pragma once
// Read replicas (PostgreSQL hot standbys) for the reads that may be a little
// stale: other players' public fields and the scoreboard's public rows. Every
// write and a player's reads of their own record stay on the primary.
//
// The bound on staleness is measured, not assumed: a tracker thread notes the
// primary's WAL position with the time it asked, and a replica that has
// replayed past a noted position holds everything committed before that
// time. A replica is used while that time is within `maxLag` of now; a
// replica that falls behind, or fails, is passed over until it catches up.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cloud/sql/SqlDatabase.h"
#include "cloud/sql/SqlError.h"

namespace cloud {

class PostgresConnection;

class ReadReplicas {
public:
    using SteadyClock = std::chrono::steady_clock;

    // `primaryUrl` and each of `replicaUrls` are libpq URIs; `pool` is the
    // connections per replica. Throws SqlError when a replica cannot be
    // opened or holds no Pillfall store.
    ReadReplicas(SqlDatabase& primary, const std::string& primaryUrl, const std::vector<std::string>& replicaUrls,
                 size_t pool, std::chrono::milliseconds maxLag,
                 std::chrono::milliseconds checkEvery = std::chrono::milliseconds(200));
    ~ReadReplicas();
    ReadReplicas(const ReadReplicas&) = delete;
    ReadReplicas& operator=(const ReadReplicas&) = delete;

    // Runs `read` (a read-only use of the store it is given) on a replica
    // fresh enough, else on the primary. A replica that fails the read is
    // passed over and the read runs on the primary: reads change nothing, so
    // running one again is safe.
    template <class F>
    auto Read(F&& read) {
        if (Replica* r = Pick()) {
            try {
                return read(*r->db);
            } catch (const SqlError& e) {
                Failed(*r, e);
            }
        }
        return read(primary_);
    }

    // Reads served by replicas and by the primary since start (tests, logs).
    size_t ReplicaReads() const;
    // Whether replica `i` is fresh enough to be used right now.
    bool Usable(size_t i) const;

    // A replica holding what the primary had committed by `freshAsOf` may
    // serve reads at `now`. A replica that failed, or has never caught up,
    // holds kNever: the clock's zero would not do, since on a machine up for
    // less than `maxLag` it still looks recent.
    static constexpr SteadyClock::time_point kNever = SteadyClock::time_point::min();
    static bool FreshEnough(SteadyClock::time_point freshAsOf, SteadyClock::time_point now,
                            std::chrono::milliseconds maxLag) {
        return freshAsOf != kNever && freshAsOf >= now - maxLag;
    }
    size_t size() const { return replicas_.size(); }

private:
    struct Replica {
        std::string url;
        std::unique_ptr<SqlDatabase> db;
        std::unique_ptr<PostgresConnection> tracker;
        SteadyClock::time_point freshAsOf = kNever;  // holds all the primary committed before this
        size_t reads = 0;
    };
    Replica* Pick();
    void Failed(Replica& r, const SqlError& e);
    void Track();
    void CheckOnce();

    SqlDatabase& primary_;
    std::string primaryUrl_;
    std::chrono::milliseconds maxLag_, checkEvery_;
    std::vector<std::unique_ptr<Replica>> replicas_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool stop_ = false;
    size_t next_ = 0;
    std::unique_ptr<PostgresConnection> primaryTracker_;
    std::deque<std::pair<SteadyClock::time_point, int64_t>> samples_;  // (asked at, primary WAL position)
    std::thread thread_;
};

}  // namespace cloud
