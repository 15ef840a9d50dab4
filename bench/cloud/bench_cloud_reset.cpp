// How long a password reset takes to answer for an address with an account
// and for one without: the two must not be told apart by their time. One
// client asks, alternating a known and an unknown address, on a kept-alive
// connection; the limits are on (set high enough never to refuse), so each
// call runs all its statements. The mails go to the outbox folder (written
// and synced, as the service does without SMTP); --sync-mail sends each in
// the call, as the service did before its mail queue.
//   bench_cloud_reset [--requests 2000] [--accounts 50] [--store sqlite:/tmp/pf-bench-reset.sqlite | postgresql://...]
//                     [--sync-mail]
#include "BenchServer.h"

int main(int argc, char** argv) {
    const int requests = std::stoi(bench::ArgOr(argc, argv, "requests", "2000"));
    const int accounts = std::stoi(bench::ArgOr(argc, argv, "accounts", "50"));
    const std::string store = bench::ArgOr(argc, argv, "store", "sqlite:/tmp/pf-bench-reset.sqlite");
    bool syncMail = false;
    for (int i = 1; i < argc; ++i) syncMail = syncMail || std::string(argv[i]) == "--sync-mail";
    if (store.rfind("sqlite:", 0) == 0) bench::RemoveSqliteFiles(store);
    std::filesystem::remove_all(std::filesystem::temp_directory_path() / "pf-bench-outbox");

    cloud::CloudOptions options;
    options.argon2OpsLimit = 1;  // sign-ups only set the bench up
    options.argon2MemLimitBytes = 8 * 1024;
    options.resetMailsPerEmail = 1'000'000;
    options.resetMailsPerClient = 1'000'000;
    options.mailInBackground = !syncMail;
    bench::BenchServer server(store, options, 8);
    auto c = bench::Connect(server.port());
    // A run of its own (PostgreSQL keeps its accounts): addresses nobody used before.
    const std::string run = std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1'000'000'000);
    for (int i = 0; i < accounts; ++i) bench::SignUp(*c, "r" + run + "-" + std::to_string(i) + "@bench.invalid");

    std::vector<double> known, unknown;
    long failed = 0;
    for (int i = 0; i < requests; ++i) {
        const bool has = i % 2 == 0;
        const std::string email = has ? "r" + run + "-" + std::to_string(i / 2 % accounts) + "@bench.invalid"
                                      : "n" + run + "-" + std::to_string(i) + "@bench.invalid";
        const auto t0 = std::chrono::steady_clock::now();
        auto r = c->Post("/v1/accounts:sendPasswordReset", nlohmann::json{{"email", email}}.dump(), "application/json");
        const double ms = bench::MsSince(t0);
        if (!r || r->status != 200) {
            ++failed;
            continue;
        }
        (has ? known : unknown).push_back(ms);
    }
    server.service().FlushMail();
    size_t mails = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path() / "pf-bench-outbox"))
        mails += e.path().extension() == ".eml";
    std::printf("password resets, %s, mails %s; %d requests, %ld failed, %zu mails written\n",
                store.rfind("sqlite:", 0) == 0 ? "SQLite" : "PostgreSQL", syncMail ? "in the call" : "queued", requests,
                failed, mails);
    for (auto [name, v] : {std::pair{"an account", &known}, std::pair{"no account", &unknown}})
        std::printf("  %-10s p50 %.3f ms, p90 %.3f ms, p99 %.3f ms\n", name, bench::Percentile(*v, 0.5),
                    bench::Percentile(*v, 0.9), bench::Percentile(*v, 0.99));
    std::printf("  difference of the medians: %.3f ms\n", bench::Percentile(known, 0.5) - bench::Percentile(unknown, 0.5));
    return failed == 0 ? 0 : 1;
}
