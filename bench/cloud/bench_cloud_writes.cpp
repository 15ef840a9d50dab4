// Writes per second over loopback with many concurrent clients, each its own
// signed-in user on a kept-alive connection: saves (PUT users/UID/save) or
// best scores (PUT users/UID/HighScore, each a new best, so the scoreboard
// index changes on every one).
//   bench_cloud_writes [--clients 32] [--seconds 10] [--store sqlite:/tmp/pf-bench-writes.sqlite]
//                      [--field save|HighScore] [--target PORT] [--timeout SECONDS]
// --target sends the load to a service already listening on 127.0.0.1:PORT
// (an instance, or a load balancer in front of several) instead of one in
// this process; its sign-up limit per client must be off. Answers other than
// 200 and requests that got no answer within --timeout are counted apart.
#include <atomic>
#include <random>

#include "BenchServer.h"

int main(int argc, char** argv) {
    const int clients = std::stoi(bench::ArgOr(argc, argv, "clients", "32"));
    const double seconds = std::stod(bench::ArgOr(argc, argv, "seconds", "10"));
    std::string store = bench::ArgOr(argc, argv, "store", "sqlite:/tmp/pf-bench-writes.sqlite");
    const std::string field = bench::ArgOr(argc, argv, "field", "save");
    const int target = std::stoi(bench::ArgOr(argc, argv, "target", "0"));
    const int timeout = std::stoi(bench::ArgOr(argc, argv, "timeout", "120"));
    // --field board: what each client GETs (a file of the same size on a web server, to compare).
    const std::string getPath = bench::ArgOr(argc, argv, "path", "/v1/scoreboard?orderBy=%22HighScore%22&top=10");
    if (field != "save" && field != "HighScore" && field != "board") {
        std::fprintf(stderr, "--field is save, HighScore or board\n");
        return 2;
    }
    std::unique_ptr<bench::BenchServer> server;
    if (!target) {
        if (store.rfind("sqlite:", 0) == 0) {
            bench::RemoveSqliteFiles(store);
        }
        cloud::CloudOptions options;
        options.argon2OpsLimit = 1;  // sign-ups are set-up here, not the thing measured
        options.argon2MemLimitBytes = 8 * 1024;
        server = std::make_unique<bench::BenchServer>(store, options, static_cast<size_t>(clients) + 8);
    }
    const int port = target ? target : server->port();

    std::vector<bench::Account> accounts;
    {
        // Fresh names each run, so a long-lived target store takes them.
        const std::string run = std::to_string(std::random_device{}());
        auto c = bench::Connect(port);
        for (int i = 0; i < clients; ++i)
            accounts.push_back(bench::SignUp(*c, "w" + std::to_string(i) + "-" + run + "@bench.invalid"));
    }
    // A save text of the size the game writes (an encrypted record, a few hundred bytes).
    const std::string save = "\"" + std::string(344, 'Q') + "\"";
    std::atomic<bool> stop{false};
    std::atomic<long> refused{0}, unanswered{0};
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            auto c = bench::Connect(port);
            c->set_read_timeout(timeout, 0);
            httplib::Headers h{{"Authorization", "Bearer " + accounts[static_cast<size_t>(i)].idToken}};
            const bool board = field == "board";
            const std::string path = board ? getPath
                                           : "/v1/db/users/" + accounts[static_cast<size_t>(i)].uid + "/" + field;
            if (board)  // a best score of its own, so each answer carries the reader's rank
                c->Put("/v1/db/users/" + accounts[static_cast<size_t>(i)].uid + "/HighScore", h, std::to_string(i + 1),
                       "application/json");
            for (long n = 1; !stop; ++n) {
                auto t = std::chrono::steady_clock::now();
                auto r = board ? c->Get(path, h)
                               : c->Put(path, h, field == "save" ? save : std::to_string(n), "application/json");
                if (!r) ++unanswered;
                else if (r->status != 200) ++refused;
                latencies[static_cast<size_t>(i)].push_back(bench::MsSince(t));
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads) t.join();
    double elapsed = bench::MsSince(start) / 1000.0;
    std::vector<double> all;
    for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
    const std::string where = target ? "127.0.0.1:" + std::to_string(target) : store.substr(0, store.find(':'));
    std::printf("%s, %d clients, %s: %.0f writes/s (%zu in %.1f s, %ld not 200, %ld unanswered), "
                "latency p50 %.2f ms, p99 %.2f ms\n",
                (field == "board" ? std::string("GET top-10 + rank") : "PUT users/UID/" + field).c_str(), clients,
                where.c_str(), static_cast<double>(all.size()) / elapsed, all.size(), elapsed,
                refused.load(), unanswered.load(), bench::Percentile(all, 0.5), bench::Percentile(all, 0.99));
    return refused == 0 && unanswered == 0 ? 0 : 1;
}
