// A crowd that fills the server's connection caps, and the players who still
// have to get in. A second process (this program again, with --crowd) holds
// --idle kept-alive connections from --addresses loopback addresses
// (127.0.0.10 and up, the same number from each), each sending one tiny
// request every 50 s and reconnecting a second after the server closes it.
// Meanwhile --players fresh players, each on a new connection from a loopback
// address of its own (127.0.0.200 and up, and 127.0.1.x), sign in and read
// their record; every one must succeed, p99 under 50 ms. The server runs with
// its production caps (10,000 in all, 256 per address) and --prefix-cap per
// /24 (1024 by default; 0 turns it off, so that the cap in all is the one hit).
// A member of the crowd that is closed comes back after --reconnect-ms.
// --eviction-burst 0 lets every newcomer of an address make room, however
// often (the server's own default is a burst of 16, then 8 a second).
//   bench_cloud_crowd [--idle 10000] [--addresses 50] [--players 100] [--prefix-cap 1024] [--seconds 10]
//                     [--reconnect-ms 1000] [--loop-threads 1] [--eviction-burst 16]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>

#include "BenchServer.h"
#include "BenchSockets.h"

extern char** environ;

namespace {

using Steady = std::chrono::steady_clock;

// The crowd's process: holds the connections until stdin closes, then prints
// how often the server closed one of them to make room, and how often it
// turned a newcomer away (503, closed at once).
int Crowd(int port, int idle, int addresses, int reconnectMs) {
    struct Member {
        int fd = -1;
        std::string source;
        Steady::time_point next;  // the next request, or the reconnect when fd < 0
        bool refused = false;     // this connection was answered 503
    };
    const std::string ask = "GET /v1/health HTTP/1.1\r\nHost: crowd\r\n\r\n";
    std::vector<Member> crowd(static_cast<size_t>(idle));
    const auto start = Steady::now();
    long opened = 0, cut = 0, refused = 0;
    for (size_t i = 0; i < crowd.size(); ++i) {
        auto& m = crowd[i];
        m.source = "127.0.0." + std::to_string(10 + static_cast<int>(i) % addresses);
        // Each one's next request falls somewhere in the coming 50 s.
        m.next = start + std::chrono::milliseconds(static_cast<long>(i * 50'000 / crowd.size()));
        m.fd = bench::OpenFrom(port, m.source, true);
        if (m.fd >= 0 && bench::SendAll(m.fd, ask)) ++opened;
    }
    std::fprintf(stderr, "crowd: %ld connections opened in %.1f s\n", opened, bench::MsSince(start) / 1000);
    std::vector<pollfd> fds;
    std::vector<size_t> who;
    char buf[4096];
    for (;;) {
        pollfd in{0, POLLIN, 0};
        if (::poll(&in, 1, 0) > 0) break;  // the bench is done with us
        fds.clear();
        who.clear();
        for (size_t i = 0; i < crowd.size(); ++i)
            if (crowd[i].fd >= 0) {
                fds.push_back({crowd[i].fd, POLLIN, 0});
                who.push_back(i);
            }
        ::poll(fds.data(), fds.size(), 100);
        const auto now = Steady::now();
        for (size_t k = 0; k < fds.size(); ++k) {
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            auto& m = crowd[who[k]];
            ssize_t n = ::recv(m.fd, buf, sizeof buf, 0);
            if (n > 0) {
                if (std::string_view(buf, static_cast<size_t>(n)).find(" 503 ") != std::string_view::npos) m.refused = true;
                continue;
            }
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            ::close(m.fd);
            m.fd = -1;
            ++(m.refused ? refused : cut);
            m.refused = false;
            m.next = now + std::chrono::milliseconds(reconnectMs);
        }
        for (auto& m : crowd) {
            if (m.next > now) continue;
            if (m.fd < 0) {
                m.fd = bench::OpenFrom(port, m.source, true);
                if (m.fd >= 0) bench::SendAll(m.fd, ask);
                m.next = now + std::chrono::seconds(50);
            } else {
                bench::SendAll(m.fd, ask);
                m.next = now + std::chrono::seconds(50);
            }
        }
    }
    std::printf("%ld %ld\n", cut, refused);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bench::RaiseDescriptorLimit();
    const int idle = std::stoi(bench::ArgOr(argc, argv, "idle", "10000"));
    const int addresses = std::stoi(bench::ArgOr(argc, argv, "addresses", "50"));
    const int reconnectMs = std::stoi(bench::ArgOr(argc, argv, "reconnect-ms", "1000"));
    if (argc > 2 && std::string(argv[1]) == "--crowd") return Crowd(std::stoi(argv[2]), idle, addresses, reconnectMs);
    const int players = std::stoi(bench::ArgOr(argc, argv, "players", "100"));
    const size_t prefixCap = std::stoul(bench::ArgOr(argc, argv, "prefix-cap", "1024"));
    const double seconds = std::stod(bench::ArgOr(argc, argv, "seconds", "10"));

    const std::string store = "sqlite:/tmp/pf-bench-crowd.sqlite";
    bench::RemoveSqliteFiles(store);
    cloud::CloudOptions options;
    // Cheap hashes: this measures getting in, not Argon2id (bench_cloud_signin does that).
    options.argon2OpsLimit = 1;
    options.argon2MemLimitBytes = 8 * 1024;
    cloud::ServerOptions serverOptions;
    serverOptions.maxConnectionsPerPrefix = prefixCap;
    serverOptions.evictionBurst = std::stod(bench::ArgOr(argc, argv, "eviction-burst", "16"));
    const size_t loopThreads = std::stoul(bench::ArgOr(argc, argv, "loop-threads", "1"));
    bench::BenchServer server(store, options, 32, loopThreads, serverOptions);
    const int port = server.port();

    std::vector<bench::Account> accounts;
    {
        auto c = bench::Connect(port);
        for (int i = 0; i < players; ++i)
            accounts.push_back(bench::SignUp(*c, "p" + std::to_string(i) + "@bench.invalid"));
    }
    const long rssBefore = bench::StatusKiB("VmRSS:");

    // The crowd, in a process of its own (each end of 10,000 connections is a descriptor).
    int toCrowd[2], fromCrowd[2];
    if (::pipe(toCrowd) != 0 || ::pipe(fromCrowd) != 0) return 1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toCrowd[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromCrowd[1], 1);
    posix_spawn_file_actions_addclose(&actions, toCrowd[1]);
    posix_spawn_file_actions_addclose(&actions, fromCrowd[0]);
    const std::string portText = std::to_string(port), idleText = std::to_string(idle),
                      addressText = std::to_string(addresses), reconnectText = std::to_string(reconnectMs);
    std::vector<char*> args{argv[0], const_cast<char*>("--crowd"), const_cast<char*>(portText.c_str()),
                            const_cast<char*>("--idle"), const_cast<char*>(idleText.c_str()),
                            const_cast<char*>("--addresses"), const_cast<char*>(addressText.c_str()),
                            const_cast<char*>("--reconnect-ms"), const_cast<char*>(reconnectText.c_str()), nullptr};
    pid_t crowd = 0;
    if (posix_spawn(&crowd, "/proc/self/exe", &actions, nullptr, args.data(), environ) != 0) return 1;
    ::close(toCrowd[0]);
    ::close(fromCrowd[1]);

    // Until the crowd holds what it can (all of it, or as much as the caps let it).
    const size_t expected = std::min<size_t>(static_cast<size_t>(idle), prefixCap ? prefixCap : 10'000);
    auto waitStart = Steady::now();
    size_t held = 0;
    while (bench::MsSince(waitStart) < 60'000) {
        held = server.http().OpenConnections();
        if (held >= expected) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    held = server.http().OpenConnections();
    const long rssHeld = bench::StatusKiB("VmRSS:");
    std::printf("crowd of %d from %d addresses: %zu connections open at the server after %.1f s; server RSS %.0f MiB "
                "before the crowd, %.0f MiB with it\n",
                idle, addresses, held, bench::MsSince(waitStart) / 1000, static_cast<double>(rssBefore) / 1024,
                static_cast<double>(rssHeld) / 1024);

    // The players, spread over --seconds: each a new connection, a sign-in and a read on it.
    std::vector<double> totalMs, signInMs, readMs, nearMs, farMs;
    std::mutex resultMutex;
    std::atomic<long> failures{0};
    std::vector<std::thread> pool;
    const int threads = 10;
    const auto playStart = Steady::now();
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            for (int i = t; i < players; i += threads) {
                std::this_thread::sleep_until(playStart + std::chrono::duration<double>(seconds * i / players));
                const auto& a = accounts[static_cast<size_t>(i)];
                // Half from the crowd's own /24, half from another network.
                const std::string source =
                    i % 2 ? "127.0.0." + std::to_string(200 + i / 2 % 50) : "127.0.1." + std::to_string(1 + i / 2);
                const auto t0 = Steady::now();
                int fd = bench::OpenFrom(port, source, false);
                timeval tv{5, 0};
                if (fd >= 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
                auto call = [&](const std::string& req) {
                    std::string got;
                    if (fd < 0 || !bench::SendAll(fd, req)) return std::string();
                    char buf[8192];
                    for (;;) {
                        auto head = got.find("\r\n\r\n");
                        if (head != std::string::npos) {
                            auto at = got.find("Content-Length: ");
                            size_t length = at == std::string::npos ? 0 : std::stoul(got.substr(at + 16));
                            if (got.size() >= head + 4 + length) return got;
                        }
                        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                        if (n <= 0) return std::string();
                        got.append(buf, static_cast<size_t>(n));
                    }
                };
                const std::string signBody = nlohmann::json{{"email", "p" + std::to_string(i) + "@bench.invalid"},
                                                            {"password", "bench-password"}}
                                                 .dump();
                auto r1 = call("POST /v1/accounts:signInWithPassword HTTP/1.1\r\nHost: bench\r\nContent-Type: "
                               "application/json\r\nContent-Length: " +
                               std::to_string(signBody.size()) + "\r\n\r\n" + signBody);
                const double t1 = bench::MsSince(t0);
                auto r2 = call("GET /v1/db/users/" + a.uid + " HTTP/1.1\r\nHost: bench\r\nAuthorization: Bearer " +
                               a.idToken + "\r\n\r\n");
                const double t2 = bench::MsSince(t0);
                if (fd >= 0) ::close(fd);
                const bool ok = r1.rfind("HTTP/1.1 200", 0) == 0 && r2.rfind("HTTP/1.1 200", 0) == 0;
                if (!ok) {
                    ++failures;
                    continue;
                }
                std::lock_guard lock(resultMutex);
                totalMs.push_back(t2);
                signInMs.push_back(t1);
                readMs.push_back(t2 - t1);
                (i % 2 ? nearMs : farMs).push_back(t2);
            }
        });
    }
    for (auto& t : pool) t.join();
    const size_t heldAtEnd = server.http().OpenConnections();

    ::close(toCrowd[1]);  // the crowd stops and reports
    char report[128] = {};
    ssize_t n = ::read(fromCrowd[0], report, sizeof report - 1);
    long cut = 0, refused = 0;
    if (n > 0) std::sscanf(report, "%ld %ld", &cut, &refused);
    int status = 0;
    ::waitpid(crowd, &status, 0);

    auto maxOf = [](const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); };
    std::printf("%d players (connect, sign in, read) over %.0f s while the crowd held on (%zu open at the end; "
                "the server closed %ld of the crowd's connections for room and turned %ld newcomers away):\n",
                players, seconds, heldAtEnd, cut, refused);
    std::printf("  whole visit: p50 %.2f ms, p99 %.2f ms, max %.2f ms\n", bench::Percentile(totalMs, 0.5),
                bench::Percentile(totalMs, 0.99), maxOf(totalMs));
    std::printf("  connect and sign in: p50 %.2f ms, p99 %.2f ms; read: p50 %.2f ms, p99 %.2f ms\n",
                bench::Percentile(signInMs, 0.5), bench::Percentile(signInMs, 0.99), bench::Percentile(readMs, 0.5),
                bench::Percentile(readMs, 0.99));
    std::printf("  whole visit from the crowd's /24: p99 %.2f ms; from another network: p99 %.2f ms\n",
                bench::Percentile(nearMs, 0.99), bench::Percentile(farMs, 0.99));
    std::printf("  failures: %ld of %d (target: none, p99 under 50 ms)\n", failures.load(), players);
    return failures == 0 && bench::Percentile(totalMs, 0.99) < 50 ? 0 : 1;
}
