// Sign-ins per second with Argon2id at a given cost (default: the service's
// default, libsodium's interactive level: 2 passes, 64 MiB), and the server's
// resident set meanwhile: with --users N the scoreboard index of N users is
// loaded first, as on a big game. The clients run in this process too and
// hold a few KiB each, so the resident set is the server's.
//   bench_cloud_signin [--clients 8] [--seconds 10] [--ops 2] [--mem-kib 65536]
//                      [--users 0] [--threads 32] [--hash-memory-mib 0 (the default budget)]
#include <atomic>
#include <cstring>
#include <fstream>
#include <random>

#include "BenchServer.h"
#include "cloud/sql/Transaction.h"

namespace {

// N players with a name, a best score and a small save, straight into the
// store, then the index loaded by one scoreboard query.
bool LoadPlayers(bench::BenchServer& server, int users, const std::string& idToken) {
    {
        auto conn = server.service().database().Acquire();
        cloud::Transaction tx(*conn, cloud::TxKind::Write);
        bench::InsertPlayers(*conn, users, true);
        conn->Exec("INSERT INTO sb_log(uid) VALUES (NULL)");
        tx.Commit();
    }
    auto c = bench::Connect(server.port());
    httplib::Headers h{{"Authorization", "Bearer " + idToken}};
    auto r = c->Get("/v1/scoreboard?orderBy=%22HighScore%22&top=10", h);
    return r && r->status == 200;
}

}  // namespace

int main(int argc, char** argv) {
    const int clients = std::stoi(bench::ArgOr(argc, argv, "clients", "8"));
    const double seconds = std::stod(bench::ArgOr(argc, argv, "seconds", "10"));
    const int users = std::stoi(bench::ArgOr(argc, argv, "users", "0"));
    const size_t threads = std::stoul(bench::ArgOr(argc, argv, "threads", "32"));
    cloud::CloudOptions options;
    options.argon2OpsLimit = std::stoull(bench::ArgOr(argc, argv, "ops", std::to_string(options.argon2OpsLimit)));
    options.argon2MemLimitBytes =
        std::stoull(bench::ArgOr(argc, argv, "mem-kib", std::to_string(options.argon2MemLimitBytes / 1024))) * 1024;
    options.hashBudgetBytes = std::stoull(bench::ArgOr(argc, argv, "hash-memory-mib", "0")) * 1024 * 1024;
    const std::string file = "/tmp/pf-bench-signin.sqlite";
    bench::RemoveSqliteFiles(file);
    bench::BenchServer server("sqlite:" + file, options, threads);
    std::string firstToken;
    {
        auto c = bench::Connect(server.port());
        for (int i = 0; i < clients; ++i) {
            auto a = bench::SignUp(*c, "s" + std::to_string(i) + "@bench.invalid");
            if (i == 0) firstToken = a.idToken;
        }
    }
    if (users > 0 && !LoadPlayers(server, users, firstToken)) return 1;
    const long rest = bench::StatusKiB("VmRSS:");
    std::atomic<bool> stop{false};
    std::atomic<long> done{0}, failures{0}, peak{rest};
    std::vector<std::thread> threadsRunning;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < clients; ++i) {
        threadsRunning.emplace_back([&, i] {
            auto c = bench::Connect(server.port());
            auto body = nlohmann::json{{"email", "s" + std::to_string(i) + "@bench.invalid"}, {"password", "bench-password"}}.dump();
            while (!stop) {
                auto r = c->Post("/v1/accounts:signInWithPassword", body, "application/json");
                if (!r || r->status != 200) ++failures;
                ++done;
            }
        });
    }
    while (bench::MsSince(start) < seconds * 1000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        peak = std::max(peak.load(), bench::StatusKiB("VmRSS:"));
    }
    stop = true;
    for (auto& t : threadsRunning) t.join();
    double elapsed = bench::MsSince(start) / 1000.0;
    const auto& gate = server.service().hasher().gate();
    std::printf("sign-in, Argon2id ops=%llu mem=%zu KiB, %d clients, %zu workers, %zu hashes at once, %d users indexed, "
                "%u cores: %.1f sign-ins/s (%ld failed); RSS %.0f MiB before, peak %.0f MiB\n",
                static_cast<unsigned long long>(options.argon2OpsLimit), options.argon2MemLimitBytes / 1024, clients,
                threads, gate.slots(), users, std::thread::hardware_concurrency(), static_cast<double>(done) / elapsed,
                failures.load(), static_cast<double>(rest) / 1024, static_cast<double>(peak) / 1024);
    return failures == 0 ? 0 : 1;
}
