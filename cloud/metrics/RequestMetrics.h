#pragma once
// Counts and latencies of the requests an instance answers, by route and
// status, for the operator's metrics. Recording one is a few relaxed atomic
// additions into fixed tables: no lock, no allocation, no string built; the
// route is told from the path by a handful of prefix compares.
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace cloud {

class RequestMetrics {
public:
    // Fixed route labels: a path a client makes up never becomes a label of its own.
    enum Route : uint8_t {
        kSignUp, kSignIn, kSignInWithIdp, kToken, kSignOut, kAccountOther,
        kDbGet, kDbPut, kDbDelete, kScoreboard, kRunStart, kRunLevel, kRunProof, kRunRead,
        kSocial, kHealth, kReady, kPages, kOther, kRouteCount
    };
    // Statuses the service answers with; anything else counts as "other".
    static constexpr std::array<int, 15> kStatuses = {200, 202, 204, 304, 400, 401, 403, 404,
                                                      405, 409, 413, 429, 431, 500, 503};
    static constexpr size_t kStatusCount = kStatuses.size() + 1;  // and "other"
    // Upper bounds of the latency buckets, in microseconds (+Inf after them).
    static constexpr std::array<int64_t, 12> kBucketsUs = {250,    500,    1000,    2500,    5000,    10000,
                                                           25000,  50000,  100000,  250000,  1000000, 5000000};

    static Route RouteOf(std::string_view method, std::string_view target);
    static const char* RouteName(Route r);
    static size_t StatusSlot(int status);

    void Record(Route route, int status, int64_t micros);
    // Connections the caps turned away (each a "limit hit").
    void ConnectionRefused() { refusedConnections_.fetch_add(1, std::memory_order_relaxed); }

    // The Prometheus text of these counters (request counts, the histograms,
    // sign-ins and limits hit derived from them).
    std::string Render() const;

private:
    // Each request adds to the one bucket it fell in (the last: past every
    // bound); counts are summed from the buckets when rendered, so a scrape
    // never sees a count that disagrees with its buckets.
    struct Cell {
        std::atomic<uint64_t> sumUs{0};
        std::array<std::atomic<uint64_t>, kBucketsUs.size() + 1> buckets{};
    };
    std::array<std::array<Cell, kStatusCount>, kRouteCount> cells_{};
    std::atomic<uint64_t> refusedConnections_{0};
};

}  // namespace cloud
