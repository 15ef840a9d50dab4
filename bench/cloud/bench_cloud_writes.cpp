// Writes per second of PUT users/UID/save (or, with --field HighScore, of new
// best scores, which also change the scoreboard index and its log) over
// loopback with many concurrent clients, each its own signed-in user on a
// kept-alive connection.
//   bench_cloud_writes [--clients 32] [--seconds 10] [--field save|HighScore] [--store sqlite:/tmp/pf-bench-writes.sqlite]
#include <atomic>

#include "BenchServer.h"

int main(int argc, char** argv) {
    const int clients = std::stoi(bench::ArgOr(argc, argv, "clients", "32"));
    const double seconds = std::stod(bench::ArgOr(argc, argv, "seconds", "10"));
    std::string store = bench::ArgOr(argc, argv, "store", "sqlite:/tmp/pf-bench-writes.sqlite");
    const std::string field = bench::ArgOr(argc, argv, "field", "save");
    if (field != "save" && field != "HighScore") {
        std::fprintf(stderr, "--field is save or HighScore\n");
        return 2;
    }
    if (store.rfind("sqlite:", 0) == 0) {
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store.substr(7) + suffix);
    }
    cloud::CloudOptions options;
    options.argon2OpsLimit = 1;  // sign-ups are set-up here, not the thing measured
    options.argon2MemLimitBytes = 8 * 1024;
    bench::BenchServer server(store, options, static_cast<size_t>(clients) + 8);

    std::vector<bench::Account> accounts;
    {
        auto c = bench::Connect(server.port());
        for (int i = 0; i < clients; ++i) accounts.push_back(bench::SignUp(*c, "w" + std::to_string(i) + "-" + field + "@bench.invalid"));
    }
    // A save text of the size the game writes (an encrypted record, a few hundred bytes).
    const std::string save = "\"" + std::string(344, 'Q') + "\"";
    std::atomic<bool> stop{false};
    std::atomic<long> failures{0};
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            auto c = bench::Connect(server.port());
            httplib::Headers h{{"Authorization", "Bearer " + accounts[static_cast<size_t>(i)].idToken}};
            const std::string path = "/v1/db/users/" + accounts[static_cast<size_t>(i)].uid + "/" + field;
            int score = 0;
            while (!stop) {
                auto t = std::chrono::steady_clock::now();
                auto r = c->Put(path, h, field == "save" ? save : std::to_string(++score), "application/json");
                if (!r || r->status != 200) ++failures;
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
    std::printf("PUT users/UID/%s, %d clients, %s: %.0f writes/s (%zu in %.1f s, %ld failed), "
                "latency p50 %.2f ms, p99 %.2f ms\n",
                field.c_str(), clients, store.substr(0, store.find(':')).c_str(), static_cast<double>(all.size()) / elapsed, all.size(),
                elapsed, failures.load(), bench::Percentile(all, 0.5), bench::Percentile(all, 0.99));
    return failures == 0 ? 0 : 1;
}
