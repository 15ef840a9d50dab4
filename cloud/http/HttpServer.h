#pragma once
// The service on a socket. Connections live on an event loop and cost no
// thread while they wait (idle between requests, or slow to send one); a whole
// request is handed to a separate pool of workers for CloudService, whose calls
// block on SQL and password hashing. /v1/health and /v1/ready never queue for
// a worker: the loop answers them from state a probe thread keeps, so a load
// balancer's check sees a busy instance as alive. Nor do reads the service
// answers from memory alone (see ServerOptions::answerKeptOnLoop): the trip
// to a worker and back costs them more than the answer. The library behind it stays inside
// HttpServer.cpp so its heavy headers are compiled once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "cloud/http/ClientAddress.h"
#include "cloud/http/CloudService.h"
#include "cloud/metrics/RequestMetrics.h"

namespace cloud {

namespace versus {
class VersusHub;
}

struct ServerOptions {
    size_t threads = 32;     // workers that run requests (SQL, password hashing)
    bool accessLog = false;  // method, path and status only: no query, header or body
    size_t loopThreads = 1;  // threads of the connection loop; it never blocks, so one or two do
    // Reads the service can answer from what it already holds (a scoreboard
    // read with a kept token and rows) are answered on the loop, with no
    // trip to a worker and back. Off: every request goes to a worker.
    bool answerKeptOnLoop = true;

    // Deadlines. The header one runs from a request's first byte to the end
    // of its header, so a client that trickles a header cannot hold a
    // connection open; the body one likewise for the whole body.
    int64_t headerTimeoutMs = 10'000;
    int64_t bodyTimeoutMs = 30'000;
    int64_t idleTimeoutMs = 60'000;  // a kept-alive connection with no request in flight
    int64_t writeTimeoutMs = 30'000;

    // Caps on open connections. At a cap the connection idle for longest in
    // the full group (all, the address, its /24 or /64) is closed to make
    // room; only when none of them is idle is the new one answered 503 and
    // closed at once.
    size_t maxConnections = 10'000;
    size_t maxConnectionsPerAddress = 256;
    size_t maxConnectionsPerPrefix = 1024;  // 0: no per-prefix cap
    // How often one address may have a connection closed to make room for
    // its newcomers: a burst, then a rate; past it they are refused. 0 burst: no limit.
    double evictionBurst = 16;
    double evictionsPerSecond = 8;
    size_t maxHeaderBytes = 16 * 1024;

    // Memory that slow readers can pin. Each socket's kernel send buffer is
    // set to `sendBufferBytes` (the kernel books up to twice that; 0 leaves
    // the kernel's own, which grows to megabytes). Past `maxQueuedBytes` of
    // answers waiting for clients (in our memory and the kernel's; 0: no
    // cap), connections whose answer has waited `slowReaderMs` are closed,
    // oldest first, and new requests wait for room before they start.
    size_t sendBufferBytes = 64 * 1024;
    size_t maxQueuedBytes = 32 * 1024 * 1024;
    int64_t slowReaderMs = 250;

    // Load balancers whose X-Forwarded-For is believed (see TrustedProxies).
    // Their connections carry many clients, so the per-address connection
    // limit does not apply to them; the limit in all still does.
    TrustedProxies trustedProxies;

    // How often the store is asked whether it answers, for /v1/ready; the
    // answer goes stale (not ready) after `readyStaleMs` without a success.
    int64_t readyProbeMs = 500;
    int64_t readyStaleMs = 3'000;

    // Where each answer is counted, by route and status, with its time (none: not counted).
    RequestMetrics* metrics = nullptr;
    // Online versus: the match socket (a WebSocket on wire::versus::kPath)
    // and its hub; none, and the path answers 404. A socket quiet for
    // `versusIdleMs` is pinged, and closed when the ping goes unanswered as
    // long; past `versusQueuedBytes` waiting for a slow reader it is closed.
    versus::VersusHub* versus = nullptr;
    int64_t versusIdleMs = 5'000;
    size_t versusQueuedBytes = 256 * 1024;
};

class HttpServer {
public:
    HttpServer(CloudService& service, ServerOptions options);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds host:port (port 0 picks a free one); returns the port or -1.
    int Bind(const std::string& host, int port);
    // Serves until Stop(); call after Bind. False when nothing was bound.
    bool Run();
    // From any thread, also before Run.
    void Stop();

    // Connections open right now (for tests and the operator's log).
    size_t OpenConnections() const;
    // Of those, the ones waiting for their next request.
    size_t IdleConnections() const;
    // Answer bytes waiting for clients (in our memory and the kernel's).
    size_t QueuedBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace cloud
