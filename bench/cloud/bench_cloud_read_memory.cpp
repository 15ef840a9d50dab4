// The server's memory while clients read as much as they may: --users records
// with the scoreboard index loaded, --clients signed-in clients each reading
// its own full record (close to the 1 MiB quota) over and over, some asking
// for the whole of "users" (refused as too big) or a top-100 instead.
// Prints the resident set after the index load, its peak during the reads
// (sampled every 10 ms, and the kernel's high-water mark) and after them.
//   bench_cloud_read_memory [--users 1000000] [--clients 64] [--seconds 10] [--threads 32]
//
// The clients run in this process too but drop each answer as it arrives, so
// the resident set is the server's (plus a few KiB per client).
#include <atomic>
#include <fstream>
#include <random>

#include "BenchServer.h"
#include "cloud/sql/Transaction.h"

int main(int argc, char** argv) {
    const int users = std::stoi(bench::ArgOr(argc, argv, "users", "1000000"));
    const int clients = std::stoi(bench::ArgOr(argc, argv, "clients", "64"));
    const double seconds = std::stod(bench::ArgOr(argc, argv, "seconds", "10"));
    const size_t threads = std::stoul(bench::ArgOr(argc, argv, "threads", "32"));
    const std::string store = "sqlite:/tmp/pf-bench-read-memory.sqlite";
    bench::RemoveSqliteFiles(store);
    cloud::CloudOptions options;
    options.argon2OpsLimit = 1;
    options.argon2MemLimitBytes = 8 * 1024;
    bench::BenchServer server(store, options, threads);

    std::vector<bench::Account> accounts;
    {
        auto c = bench::Connect(server.port());
        for (int i = 0; i < clients; ++i) accounts.push_back(bench::SignUp(*c, "m" + std::to_string(i) + "@bench.invalid"));
    }
    {
        auto conn = server.service().database().Acquire();
        cloud::Transaction tx(*conn, cloud::TxKind::Write);
        bench::InsertPlayers(*conn, users, true);
        // Each client's own record: 20,000 leaves, about 1 MB, just under the quota.
        for (const auto& a : accounts) {
            const std::string base = "users/" + a.uid + "/stats/";
            for (int l = 0; l < 20000; ++l)
                conn->Exec("INSERT INTO nodes(path, value) VALUES (?, ?)",
                           {base + "s" + std::to_string(100000 + l), "\"" + std::string(10, 'v') + "\""});
        }
        conn->Exec("INSERT INTO sb_log(uid) VALUES (NULL)");
        tx.Commit();
    }
    {
        auto c = bench::Connect(server.port());
        httplib::Headers h{{"Authorization", "Bearer " + accounts[0].idToken}};
        auto r = c->Get("/v1/scoreboard?orderBy=%22HighScore%22&top=10", h);  // loads the index
        if (!r || r->status != 200) return 1;
    }
    const long base = bench::StatusKiB("VmRSS:");
    std::printf("%d users, index loaded: RSS %.0f MiB\n", users, static_cast<double>(base) / 1024);

    std::atomic<bool> stop{false};
    std::atomic<long> reads{0}, bytes{0}, failures{0};
    std::vector<std::thread> pool;
    for (int i = 0; i < clients; ++i) {
        pool.emplace_back([&, i] {
            auto c = bench::Connect(server.port());
            const auto& a = accounts[static_cast<size_t>(i)];
            httplib::Headers h{{"Authorization", "Bearer " + a.idToken}};
            for (int n = 0; !stop; ++n) {
                // Mostly the biggest read allowed; now and then one too big, or a long top list.
                std::string target = "/v1/db/users/" + a.uid;
                if (n % 10 == 8) target = "/v1/db/users";
                if (n % 10 == 9) target = "/v1/scoreboard?orderBy=%22HighScore%22&top=100&uid=" + a.uid;
                long got = 0;
                auto r = c->Get(target, h, [&](const char*, size_t len) {
                    got += static_cast<long>(len);
                    return true;
                });
                if (!r || (r->status != 200 && target != "/v1/db/users")) ++failures;
                bytes += got;
                ++reads;
            }
        });
    }
    long peak = base;
    auto start = std::chrono::steady_clock::now();
    while (bench::MsSince(start) < seconds * 1000) {
        peak = std::max(peak, bench::StatusKiB("VmRSS:"));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop = true;
    for (auto& t : pool) t.join();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("%d clients reading for %.0f s (%ld reads, %.0f MB answered, %ld failed), %zu workers: RSS peak %.0f MiB "
                "(high-water mark %.0f MiB), %.0f MiB after\n",
                clients, seconds, reads.load(), static_cast<double>(bytes.load()) / 1e6, failures.load(), threads,
                static_cast<double>(peak) / 1024, static_cast<double>(bench::StatusKiB("VmHWM:")) / 1024,
                static_cast<double>(bench::StatusKiB("VmRSS:")) / 1024);
    return failures == 0 ? 0 : 1;
}
