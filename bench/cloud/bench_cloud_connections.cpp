// The HTTP layer under a crowd that does nothing useful: 1,000 idle kept-alive
// connections and 200 slow clients (a header or a body trickled a byte every
// half second, reconnecting when the server cuts them), while a prober times
// GET /v1/health and PUT users/UID/save on its own kept-alive connection.
// The server runs with its production deadlines and limits; the crowd comes
// from several loopback addresses so no one address passes its limit.
//   bench_cloud_connections [--idle 1000] [--slow 200] [--seconds 10]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "BenchServer.h"
#include "BenchSockets.h"

int main(int argc, char** argv) {
    const int idle = std::stoi(bench::ArgOr(argc, argv, "idle", "1000"));
    const int slow = std::stoi(bench::ArgOr(argc, argv, "slow", "200"));
    const double seconds = std::stod(bench::ArgOr(argc, argv, "seconds", "10"));
    bench::RaiseDescriptorLimit();
    const std::string store = "sqlite:/tmp/pf-bench-connections.sqlite";
    bench::RemoveSqliteFiles(store);
    cloud::CloudOptions options;
    options.argon2OpsLimit = 1;
    options.argon2MemLimitBytes = 8 * 1024;
    // The production server: 32 workers, default deadlines and limits.
    bench::BenchServer server(store, options, 32);
    const int port = server.port();

    auto c = bench::Connect(port);
    c->set_read_timeout(5, 0);
    auto me = bench::SignUp(*c, "prober@bench.invalid");

    // 1,000 connections that each ask once and then stay, kept alive.
    std::vector<int> idleFds;
    const std::string health = "GET /v1/health HTTP/1.1\r\nHost: bench\r\n\r\n";
    for (int i = 0; i < idle; ++i) {
        int fd = bench::OpenFrom(port, "127.0.0." + std::to_string(2 + i % 8), true);
        if (fd < 0 || !bench::SendAll(fd, health)) {
            std::fprintf(stderr, "cannot open idle connection %d\n", i);
            return 1;
        }
        idleFds.push_back(fd);
    }

    // The slow crowd: one thread feeds them all a byte at a time.
    struct Slow {
        int fd = -1;
        size_t sent = 0;
    };
    const std::string slowHeader =
        "GET /v1/health HTTP/1.1\r\nHost: bench\r\nX-Slow: " + std::string(4096, 'a') + "\r\n\r\n";
    const std::string slowBody = "PUT /v1/db/users/" + me.uid + "/save HTTP/1.1\r\nHost: bench\r\nAuthorization: Bearer " +
                                 me.idToken + "\r\nContent-Length: 1000000\r\n\r\n\"" + std::string(4096, 'a');
    std::vector<Slow> crowd(static_cast<size_t>(slow));
    std::atomic<bool> stop{false};
    std::atomic<long> reconnects{0};
    // The body kind sends its whole header at once, so it is the body deadline that cuts it.
    const size_t bodyStart = slowBody.find("\r\n\r\n") + 4;
    auto reopen = [&](size_t i) {
        Slow s{bench::OpenFrom(port, "127.0.1." + std::to_string(1 + i % 4), true), i % 2 ? bodyStart : 16};
        if (s.fd >= 0) bench::SendAll(s.fd, (i % 2 ? slowBody : slowHeader).substr(0, s.sent));
        return s;
    };
    std::thread feeder([&] {
        for (size_t i = 0; i < crowd.size(); ++i) crowd[i] = reopen(i);
        while (!stop) {
            for (size_t i = 0; i < crowd.size(); ++i) {
                auto& s = crowd[i];
                const std::string& text = i % 2 ? slowBody : slowHeader;
                char drop[512];
                bool cut = s.fd < 0 || s.sent >= text.size() || ::recv(s.fd, drop, sizeof drop, 0) == 0 ||
                           !bench::SendAll(s.fd, text.substr(s.sent, 1));
                if (cut) {
                    if (s.fd >= 0) ::close(s.fd);
                    s = reopen(i);
                    ++reconnects;
                    continue;
                }
                ++s.sent;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        for (auto& s : crowd)
            if (s.fd >= 0) ::close(s.fd);
    });

    // Let the crowd settle, then probe.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("open connections at the server: %zu\n", server.http().OpenConnections());
    httplib::Headers h{{"Authorization", "Bearer " + me.idToken}};
    const std::string path = "/v1/db/users/" + me.uid + "/save";
    const std::string save = "\"" + std::string(344, 'Q') + "\"";
    std::vector<double> healthMs, putMs;
    long failures = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        auto t = std::chrono::steady_clock::now();
        auto r = c->Get("/v1/health");
        healthMs.push_back(bench::MsSince(t));
        if (!r || r->status != 200) ++failures;
        t = std::chrono::steady_clock::now();
        r = c->Put(path, h, save, "application/json");
        putMs.push_back(bench::MsSince(t));
        if (!r || r->status != 200) ++failures;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const size_t openAtEnd = server.http().OpenConnections();
    stop = true;
    feeder.join();
    // The idle ones must still be there: nothing above was slow enough to cut them.
    size_t idleAlive = 0;
    for (int fd : idleFds) {
        char buf[1024];
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n != 0) ++idleAlive;
        ::close(fd);
    }
    auto maxOf = [](const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); };
    std::printf("%d idle kept-alive + %d slow connections (%ld cut and reopened), %zu open at the end, %zu idle alive:\n",
                idle, slow, reconnects.load(), openAtEnd, idleAlive);
    std::printf("  GET /v1/health: %zu probes, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", healthMs.size(),
                bench::Percentile(healthMs, 0.5), bench::Percentile(healthMs, 0.99), maxOf(healthMs));
    std::printf("  PUT users/UID/save: %zu probes, p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", putMs.size(),
                bench::Percentile(putMs, 0.5), bench::Percentile(putMs, 0.99), maxOf(putMs));
    std::printf("  failures: %ld (target: none, p99 under 50 ms)\n", failures);
    const bool ok = failures == 0 && bench::Percentile(healthMs, 0.99) < 50 && bench::Percentile(putMs, 0.99) < 50;
    return ok ? 0 : 1;
}
