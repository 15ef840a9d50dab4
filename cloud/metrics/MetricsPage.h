#pragma once
// The whole answer of GET /metrics: the request counters and what an
// instance's parts hold right now (connections, the store's pool, the
// verifiers and their queue, the scoreboard index), in the Prometheus text
// format. Made only when scraped, so its cost never lands on a request.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

#include "cloud/metrics/RequestMetrics.h"

namespace cloud {

class CloudService;

class MetricsPage {
public:
    // What the connection loop holds, read by the caller (the server program).
    struct Connections {
        size_t open = 0, idle = 0, queuedBytes = 0;
    };

    MetricsPage(const RequestMetrics& requests, CloudService& service) : requests_(requests), service_(service) {}

    std::string Render(const Connections& connections);

private:
    const RequestMetrics& requests_;
    CloudService& service_;
    // When the scoreboard's published version was first seen by a scrape.
    std::mutex mutex_;
    uint64_t seenReplay_ = UINT64_MAX;
    int64_t seenAtMs_ = 0;
};

}  // namespace cloud
