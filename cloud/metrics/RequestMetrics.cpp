/*
 * Keeps one cell of latency buckets per route and status, and turns the cells into Prometheus text
 * on demand. RouteOf maps a request to a fixed route, Record adds its time to a single bucket, and
 * Render sums the buckets into request counts, histograms, sign-in results and limit hits.
 * Recording and rendering may run at the same time; the counters are atomics and no lock is taken.
 */
#include "cloud/metrics/RequestMetrics.h"

#include <cstdio>

namespace cloud {
namespace {

// substr stops at the end of s, so a text shorter than the prefix compares unequal.
bool Starts(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// The order matters only in that the last line takes what is left, such as 400, 401 or 409.
const char* SignInResult(int status) {
    if (status == 200) return "ok";
    if (status == 429) return "limited";
    if (status == 403) return "barred";
    if (status >= 500) return "error";
    return "failed";
}

void AddLabelled(std::string& out, const char* name, const std::string& labels, uint64_t value) {
    out += name;
    out += '{';
    out += labels;
    out += "} ";
    out += std::to_string(value);
    out += '\n';
}

// Prometheus wants seconds; six decimals keep each microsecond, so 250 becomes 0.000250.
std::string Seconds(uint64_t us) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6f", static_cast<double>(us) / 1e6);
    return buf;
}

}  // namespace

RequestMetrics::Route RequestMetrics::RouteOf(std::string_view method, std::string_view target) {
    // The query is cut off first. Without a '?', find gives npos and substr keeps the whole
    // target.
    const std::string_view path = target.substr(0, target.find('?'));
    if (Starts(path, "/v1/db")) return method == "PUT" ? kDbPut : method == "DELETE" ? kDbDelete : kDbGet;
    if (path == "/v1/scoreboard") return kScoreboard;
    if (Starts(path, "/v1/accounts:")) {
        // 13 is the length of the prefix just matched.
        const std::string_view action = path.substr(13);
        if (action == "signUp") return kSignUp;
        if (action == "signInWithPassword") return kSignIn;
        if (action == "signInWithIdp") return kSignInWithIdp;
        if (action == "signOut") return kSignOut;
        return kAccountOther;
    }
    if (path == "/v1/token") return kToken;
    if (path == "/v1/runs") return method == "POST" ? kRunStart : kRunRead;
    if (Starts(path, "/v1/runs/")) {
        if (method != "POST") return kRunRead;
        // Below a run, a POST whose path holds "/proof" counts as a proof and another POST as a
        // level.
        return path.find("/proof") != std::string_view::npos ? kRunProof : kRunLevel;
    }
    if (Starts(path, "/v1/social")) return kSocial;
    if (path == "/v1/health") return kHealth;
    if (path == "/v1/ready") return kReady;
    // Everything outside /v1/ lands here, made-up paths included, while unknown paths under /v1/
    // become kOther.
    if (path == "/reset" || path == "/email" || !Starts(path, "/v1/")) return kPages;
    return kOther;
}

const char* RequestMetrics::RouteName(Route r) {
    // In the order of the Route enum, which indexes it. A new route needs its name at the same
    // place.
    static constexpr const char* kNames[kRouteCount] = {
        "signUp", "signInWithPassword", "signInWithIdp", "token", "signOut", "accounts_other",
        "db_get", "db_put", "db_delete", "scoreboard", "runs_start", "runs_level", "runs_proof", "runs_read",
        "social", "health", "ready", "pages", "other"};
    return r < kRouteCount ? kNames[r] : "other";
}

size_t RequestMetrics::StatusSlot(int status) {
    for (size_t i = 0; i < kStatuses.size(); ++i)
        if (kStatuses[i] == status) return i;
    // One past the list: the last slot of a route's row, shared by the statuses not listed.
    return kStatuses.size();
}

void RequestMetrics::Record(Route route, int status, int64_t micros) {
    // Keeps the table index in range for a value such as kRouteCount.
    if (route >= kRouteCount) route = kOther;
    Cell& cell = cells_[route][StatusSlot(status)];
    const uint64_t us = micros > 0 ? static_cast<uint64_t>(micros) : 0;
    // Finds the first bound that is not below the time. 250 us goes to bucket 0, 251 to bucket 1,
    // and 6,000,000 passes every bound and goes to the last bucket.
    size_t b = 0;
    while (b < kBucketsUs.size() && us > static_cast<uint64_t>(kBucketsUs[b])) ++b;
    cell.buckets[b].fetch_add(1, std::memory_order_relaxed);
    cell.sumUs.fetch_add(us, std::memory_order_relaxed);
}

std::string RequestMetrics::Render() const {
    std::string counts, histograms, signIns;
    uint64_t limited = 0;
    for (size_t r = 0; r < kRouteCount; ++r) {
        const auto route = static_cast<Route>(r);
        for (size_t s = 0; s < kStatusCount; ++s) {
            const Cell& cell = cells_[r][s];
            std::array<uint64_t, kBucketsUs.size() + 1> in{};
            uint64_t total = 0;
            // Each bucket is read once into a local copy. Total, buckets and count are all made
            // from that copy, so they agree even while requests are being recorded.
            for (size_t b = 0; b < in.size(); ++b) total += in[b] = cell.buckets[b].load(std::memory_order_relaxed);
            // Combinations that never occurred are left out, which keeps the page short.
            if (total == 0) continue;
            // 0 stands for the shared last slot and is shown as "other".
            const int status = s < kStatuses.size() ? kStatuses[s] : 0;
            const std::string statusText = status ? std::to_string(status) : "other";
            const std::string labels = std::string("route=\"") + RouteName(route) + "\",status=\"" + statusText + "\"";
            AddLabelled(counts, "pillfall_http_requests_total", labels, total);
            uint64_t below = 0;
            for (size_t b = 0; b < kBucketsUs.size(); ++b) {
                // Prometheus buckets are cumulative. With 3 requests in the first bucket and 2 in
                // the second, the lines show 3 and then 5, and +Inf shows the total.
                below += in[b];
                AddLabelled(histograms, "pillfall_http_request_duration_seconds_bucket",
                            labels + ",le=\"" + Seconds(static_cast<uint64_t>(kBucketsUs[b])) + "\"", below);
            }
            AddLabelled(histograms, "pillfall_http_request_duration_seconds_bucket", labels + ",le=\"+Inf\"", total);
            // Read apart from the buckets, so a request recorded at that moment may be in one and
            // not yet in the other.
            histograms += "pillfall_http_request_duration_seconds_sum{" + labels + "} " +
                          Seconds(cell.sumUs.load(std::memory_order_relaxed)) + "\n";
            AddLabelled(histograms, "pillfall_http_request_duration_seconds_count", labels, total);
            // Gathers the 429 answers of every route for the limits metric below.
            if (status == 429) limited += total;
            // Only the routes that sign someone in or up; a token refresh or a sign-out is not
            // counted here.
            if (route == kSignIn || route == kSignUp || route == kSignInWithIdp)
                AddLabelled(signIns, "pillfall_sign_ins_total",
                            std::string("route=\"") + RouteName(route) + "\",status=\"" + statusText +
                                "\",result=\"" + (status ? SignInResult(status) : "error") + "\"",
                            total);
        }
    }
    std::string out;
    out += "# HELP pillfall_http_requests_total Requests answered, by route and status.\n";
    out += "# TYPE pillfall_http_requests_total counter\n" + counts;
    out += "# HELP pillfall_http_request_duration_seconds Time from a request read whole to its answer made.\n";
    out += "# TYPE pillfall_http_request_duration_seconds histogram\n" + histograms;
    out += "# HELP pillfall_sign_ins_total Sign-ins and sign-ups, by route, status and result.\n";
    out += "# TYPE pillfall_sign_ins_total counter\n" + signIns;
    out += "# HELP pillfall_limits_hit_total Requests answered 429 and connections turned away at a cap.\n";
    out += "# TYPE pillfall_limits_hit_total counter\n";
    AddLabelled(out, "pillfall_limits_hit_total", "what=\"requests\"", limited);
    AddLabelled(out, "pillfall_limits_hit_total", "what=\"connections\"", refusedConnections_.load(std::memory_order_relaxed));
    return out;
}

}  // namespace cloud
