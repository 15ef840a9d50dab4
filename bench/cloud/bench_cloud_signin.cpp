// Sign-ins per second with Argon2id at a given cost (default: the service's
// default, libsodium's interactive level: 2 passes, 64 MiB).
//   bench_cloud_signin [--clients 8] [--seconds 10] [--ops 2] [--mem-kib 65536]
#include <atomic>

#include "BenchServer.h"

int main(int argc, char** argv) {
    const int clients = std::stoi(bench::ArgOr(argc, argv, "clients", "8"));
    const double seconds = std::stod(bench::ArgOr(argc, argv, "seconds", "10"));
    cloud::CloudOptions options;
    options.argon2OpsLimit = std::stoull(bench::ArgOr(argc, argv, "ops", std::to_string(options.argon2OpsLimit)));
    options.argon2MemLimitBytes =
        std::stoull(bench::ArgOr(argc, argv, "mem-kib", std::to_string(options.argon2MemLimitBytes / 1024))) * 1024;
    const std::string file = "/tmp/pf-bench-signin.sqlite";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
    bench::BenchServer server("sqlite:" + file, options, static_cast<size_t>(clients) + 4);
    {
        auto c = bench::Connect(server.port());
        for (int i = 0; i < clients; ++i) bench::SignUp(*c, "s" + std::to_string(i) + "@bench.invalid");
    }
    std::atomic<bool> stop{false};
    std::atomic<long> done{0}, failures{0};
    std::vector<std::thread> threads;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < clients; ++i) {
        threads.emplace_back([&, i] {
            auto c = bench::Connect(server.port());
            auto body = nlohmann::json{{"email", "s" + std::to_string(i) + "@bench.invalid"}, {"password", "bench-password"}}.dump();
            while (!stop) {
                auto r = c->Post("/v1/accounts:signInWithPassword", body, "application/json");
                if (!r || r->status != 200) ++failures;
                ++done;
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads) t.join();
    double elapsed = bench::MsSince(start) / 1000.0;
    std::printf("sign-in, Argon2id ops=%llu mem=%zu KiB, %d clients on %u cores: %.1f sign-ins/s (%ld failed)\n",
                static_cast<unsigned long long>(options.argon2OpsLimit), options.argon2MemLimitBytes / 1024, clients,
                std::thread::hardware_concurrency(), static_cast<double>(done) / elapsed, failures.load());
    return failures == 0 ? 0 : 1;
}
