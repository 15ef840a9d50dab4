#include "cloud/sql/ReadReplicas.h"

#include <cstdio>

#include "cloud/sql/PostgresConnection.h"
#include "cloud/sql/PostgresDatabase.h"

namespace cloud {
namespace {

// Where a standby's replay is. A server that is no standby (one promoted
// since) answers nothing: it no longer follows the primary, so what it holds
// is no view of the primary's data at any time.
constexpr const char* kReplicaPosition =
    "SELECT CASE WHEN pg_is_in_recovery() THEN (pg_last_wal_replay_lsn() - '0/0'::pg_lsn)::bigint END";
constexpr const char* kPrimaryPosition = "SELECT (pg_current_wal_lsn() - '0/0'::pg_lsn)::bigint";

int64_t Position(PostgresConnection& conn, const char* sql) {
    auto rows = conn.Query(sql, {});
    if (rows.empty() || rows[0].IsNull(0)) throw SqlError(SqlError::Kind::Other, "no WAL position");
    return rows[0].Int(0);
}

}  // namespace

ReadReplicas::ReadReplicas(SqlDatabase& primary, const std::string& primaryUrl,
                           const std::vector<std::string>& replicaUrls, size_t pool, std::chrono::milliseconds maxLag,
                           std::chrono::milliseconds checkEvery)
    : primary_(primary), primaryUrl_(primaryUrl), maxLag_(maxLag), checkEvery_(checkEvery) {
    for (const auto& url : replicaUrls) {
        auto r = std::make_unique<Replica>();
        r->url = url;
        r->db = std::make_unique<PostgresDatabase>(url, pool);
        // A standby, with the tables: a server of some other database would
        // answer every read with an error. A standby of a store created just
        // now may not have replayed the tables yet, so it is given a moment.
        bool standby = false;
        for (int attempt = 0;; ++attempt) {
            try {
                auto conn = r->db->Acquire();
                auto rows = conn->Query("SELECT pg_is_in_recovery()");
                standby = !rows.empty() && rows[0].Int(0) != 0;
                if (standby) conn->Query("SELECT 1 FROM nodes LIMIT 1");
                break;
            } catch (const SqlError&) {
                if (attempt >= 100) throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        if (!standby)
            throw SqlError(SqlError::Kind::Other,
                           "the read store " + RedactUrlPassword(url) + " is not a standby (in recovery)");
        replicas_.push_back(std::move(r));
    }
    CheckOnce();
    thread_ = std::thread([this] { Track(); });
}

ReadReplicas::~ReadReplicas() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

ReadReplicas::Replica* ReadReplicas::Pick() {
    std::lock_guard lock(mutex_);
    const auto now = SteadyClock::now();
    for (size_t tried = 0; tried < replicas_.size(); ++tried) {
        Replica& r = *replicas_[next_++ % replicas_.size()];
        if (FreshEnough(r.freshAsOf, now, maxLag_)) {
            ++r.reads;
            return &r;
        }
    }
    return nullptr;
}

void ReadReplicas::Failed(Replica& r, const SqlError& e) {
    std::lock_guard lock(mutex_);
    // Passed over until the tracker sees it caught up again.
    if (r.freshAsOf != kNever)
        std::fprintf(stderr, "pillfall-cloud: read replica %s failed (%s); reading from the primary\n",
                     RedactUrlPassword(r.url).c_str(), e.what());
    r.freshAsOf = kNever;
    --r.reads;
}

size_t ReadReplicas::ReplicaReads() const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& r : replicas_) n += r->reads;
    return n;
}

bool ReadReplicas::Usable(size_t i) const {
    std::lock_guard lock(mutex_);
    return i < replicas_.size() && FreshEnough(replicas_[i]->freshAsOf, SteadyClock::now(), maxLag_);
}

void ReadReplicas::Track() {
    std::unique_lock lock(mutex_);
    while (!stop_) {
        wake_.wait_for(lock, checkEvery_, [&] { return stop_; });
        if (stop_) break;
        lock.unlock();
        CheckOnce();
        lock.lock();
    }
}

// Runs on the tracker thread only (and once in the constructor, before it);
// the connections are its own, so a busy pool never delays the measurement.
void ReadReplicas::CheckOnce() {
    // The time is taken before asking: whatever was committed by then is at
    // or below the position the primary reports.
    const auto asked = SteadyClock::now();
    try {
        if (!primaryTracker_ || primaryTracker_->Broken()) {
            primaryTracker_.reset();
            primaryTracker_ = std::make_unique<PostgresConnection>(primaryUrl_);
        }
        int64_t lsn = Position(*primaryTracker_, kPrimaryPosition);
        std::lock_guard lock(mutex_);
        samples_.emplace_back(asked, lsn);
    } catch (const SqlError&) {
        primaryTracker_.reset();  // no new sample: the replicas' freshness ages
    }
    std::vector<int64_t> replayed(replicas_.size(), -1);
    for (size_t i = 0; i < replicas_.size(); ++i) {
        auto& r = *replicas_[i];
        try {
            if (!r.tracker || r.tracker->Broken()) {
                r.tracker.reset();
                r.tracker = std::make_unique<PostgresConnection>(r.url);
            }
            replayed[i] = Position(*r.tracker, kReplicaPosition);
        } catch (const SqlError&) {
            r.tracker.reset();
        }
    }
    std::lock_guard lock(mutex_);
    int64_t slowest = INT64_MAX;
    for (size_t i = 0; i < replicas_.size(); ++i) {
        if (replayed[i] < 0) {
            replicas_[i]->freshAsOf = kNever;
            continue;
        }
        // The newest sample the replica has replayed past.
        for (auto it = samples_.rbegin(); it != samples_.rend(); ++it) {
            if (it->second <= replayed[i]) {
                if (it->first > replicas_[i]->freshAsOf) replicas_[i]->freshAsOf = it->first;
                break;
            }
        }
        slowest = std::min(slowest, replayed[i]);
    }
    // Samples every replica is past are no longer needed but the newest of
    // them; and none older than the bound can make a replica usable.
    const auto useless = SteadyClock::now() - maxLag_;
    while (samples_.size() > 1 && (samples_[1].second <= slowest || samples_[0].first < useless)) samples_.pop_front();
}

}  // namespace cloud
