/*
 * Builds the scrape answer as one string: the request counters first, then the figures read from
 * the service at that moment. Render takes the connection figures from its caller and asks the
 * store's pool, the store itself, the verifiers and the scoreboard index for the rest. A part that
 * is absent or out of reach still gets its lines, with 0 or -1 as the value, so the set of metrics
 * stays the same from scrape to scrape. The only state kept between scrapes is when the current
 * index version was first seen.
 */
#include "cloud/metrics/MetricsPage.h"

#include <chrono>

#include "cloud/http/CloudService.h"
#include "cloud/runs/VerifierPool.h"
#include "cloud/scoreboard/ScoreboardIndex.h"

namespace cloud {
namespace {

// Writes the HELP line, the TYPE line and one sample. It repeats the two header lines on each
// call, so it suits metrics with a single sample; the type is given by the caller, since counters
// go through here too.
void Gauge(std::string& out, const char* name, const char* help, const char* type, double value,
           const char* labels = nullptr) {
    out += "# HELP ";
    out += name;
    out += ' ';
    out += help;
    out += "\n# TYPE ";
    out += name;
    out += ' ';
    out += type;
    out += '\n';
    out += name;
    if (labels) {
        out += '{';
        out += labels;
        out += '}';
    }
    out += ' ';
    char buf[40];
    // 17 significant digits bring a double back unchanged and print large counts in full: 1234567
    // stays 1234567, where plain %g would give 1.23457e+06.
    std::snprintf(buf, sizeof buf, "%.17g", value);
    out += buf;
    out += '\n';
}

// The steady clock does not jump when the system time is set, so an age taken from it cannot turn
// negative.
int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

std::string MetricsPage::Render(const Connections& c) {
    std::string out = requests_.Render();
    Gauge(out, "pillfall_connections_open", "Client connections open.", "gauge", static_cast<double>(c.open));
    Gauge(out, "pillfall_connections_idle", "Open connections waiting for their next request.", "gauge",
          static_cast<double>(c.idle));
    Gauge(out, "pillfall_answer_bytes_queued", "Answer bytes waiting for slow clients.", "gauge",
          static_cast<double>(c.queuedBytes));

    // Read once, so the pool gauges below come from the same call.
    const PoolStats pool = service_.database().Pool();
    Gauge(out, "pillfall_store_connections_open", "Store connections made and not closed.", "gauge",
          static_cast<double>(pool.open));
    Gauge(out, "pillfall_store_connections_idle", "Store connections waiting in the pool.", "gauge",
          static_cast<double>(pool.idle));
    Gauge(out, "pillfall_store_connections_max", "The pool's cap (0: none).", "gauge", static_cast<double>(pool.max));
    Gauge(out, "pillfall_store_waiting", "Requests waiting for a store connection.", "gauge",
          static_cast<double>(pool.waiting));
    Gauge(out, "pillfall_store_connections_replaced_total", "Store connections found dead and dropped.", "counter",
          static_cast<double>(pool.replaced));

    // The queue is the store's, shared by the fleet: one count, asked at the scrape.
    double queued = -1;
    // Both getting a connection and running the query may throw. Catching here costs the scrape
    // this one figure, not the whole page.
    try {
        auto conn = service_.database().Acquire();
        auto rows = conn->Query("SELECT COUNT(*) FROM run_levels WHERE state = 'queued'", {});
        if (!rows.empty()) queued = static_cast<double>(rows[0].Int(0));
    } catch (const std::exception&) {
        // The store is out of reach: the gauge says so with -1.
    }
    Gauge(out, "pillfall_verifier_queue", "Proofs waiting for a verdict in the store (-1: the store did not answer).",
          "gauge", queued);
    // May be null when this instance has no verifiers; the three gauges below then show 0.
    const VerifierPool* verifiers = service_.verifiers();
    Gauge(out, "pillfall_verifier_workers", "Verifier processes this instance runs.", "gauge",
          verifiers ? static_cast<double>(service_.options().verifier.workers) : 0);
    Gauge(out, "pillfall_verifier_can_verify", "1 while at least one of this instance's verifiers runs.", "gauge",
          verifiers && verifiers->CanVerify() ? 1 : 0);
    Gauge(out, "pillfall_verifier_decided_total", "Proofs this instance's verifiers decided.", "counter",
          verifiers ? static_cast<double>(verifiers->decided()) : 0);

    // Held to the end, so the index gauges all describe one version even if a newer one is
    // published meanwhile.
    const auto snapshot = service_.scoreboard().Current();
    double age = -1;
    if (snapshot) {
        // Scrapes may overlap, and the pair of number and time must change together.
        std::lock_guard lock(mutex_);
        const int64_t now = SteadyMs();
        // A new number restarts the age. If version 7 is first seen at 10,000 ms, that scrape
        // reports 0, and one at 25,000 ms that still finds 7 reports 15. The starting value
        // UINT64_MAX makes the first version found count as new.
        if (snapshot->replayNo != seenReplay_) {
            seenReplay_ = snapshot->replayNo;
            seenAtMs_ = now;
        }
        age = static_cast<double>(now - seenAtMs_) / 1000.0;
    }
    Gauge(out, "pillfall_scoreboard_index_rows", "Players in this instance's scoreboard index (0 before its first query).",
          "gauge", snapshot ? static_cast<double>(snapshot->Count()) : 0);
    Gauge(out, "pillfall_scoreboard_index_bytes", "Memory of the published index version.", "gauge",
          snapshot ? static_cast<double>(snapshot->MemoryBytes()) : 0);
    Gauge(out, "pillfall_scoreboard_index_log_seq", "The change-log entry the published version has reached.", "gauge",
          snapshot ? static_cast<double>(snapshot->mark.maxSeq) : 0);
    Gauge(out, "pillfall_scoreboard_index_age_seconds",
          "Seconds the published version has stood, as seen by scrapes (-1 before the first query).", "gauge", age);
    return out;
}

}  // namespace cloud
