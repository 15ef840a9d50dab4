// Scoreboard latency with many users: the indexed query (top ten plus the
// asking user's position) against the full ordered read of "users" that the
// naive method does, side by side.
//   bench_cloud_scoreboard [--users 1000000] [--queries 2000] [--naive-runs 3] [--store sqlite:/tmp/...]
//
// The population is written straight into the store (records and index rows
// in the service's own layout) because a million sign-ups would measure
// Argon2id, not the scoreboard.
#include <cstdint>
#include <random>

#include "BenchServer.h"
#include "cloud/sql/Transaction.h"

namespace {

void Populate(cloud::SqlDatabase& db, int users, std::mt19937& rng) {
    auto conn = db.Acquire();
    cloud::Transaction tx(*conn, cloud::TxKind::Write);
    for (int i = 0; i < users; ++i) {
        char uid[32];
        std::snprintf(uid, sizeof uid, "bench%023d", i);
        const std::string base = std::string("users/") + uid;
        const int score = static_cast<int>(rng() % 1000000);
        conn->Exec("INSERT INTO nodes(path, value) VALUES (?, ?)", {base + "/username", "\"player" + std::to_string(i) + "\""});
        conn->Exec("INSERT INTO nodes(path, value) VALUES (?, ?)", {base + "/HighScore", std::to_string(score)});
        conn->Exec("INSERT INTO nodes(path, value) VALUES (?, ?)", {base + "/save", "\"" + std::string(344, 'Q') + "\""});
        conn->Exec("INSERT INTO sb_index(uid, cls, num, str) VALUES (?, 3, ?, '')", {std::string(uid), double(score)});
    }
    conn->Exec("INSERT INTO sb_log(uid) VALUES (NULL)");
    tx.Commit();
}

}  // namespace

int main(int argc, char** argv) {
    const int users = std::stoi(bench::ArgOr(argc, argv, "users", "1000000"));
    const int queries = std::stoi(bench::ArgOr(argc, argv, "queries", "2000"));
    const int naiveRuns = std::stoi(bench::ArgOr(argc, argv, "naive-runs", "3"));
    std::string store = bench::ArgOr(argc, argv, "store", "sqlite:/tmp/pf-bench-scoreboard.sqlite");
    if (store.rfind("sqlite:", 0) == 0)
        for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(store.substr(7) + suffix);
    cloud::CloudOptions options;
    options.argon2OpsLimit = 1;
    options.argon2MemLimitBytes = 8 * 1024;
    // The server refuses reads this big; the naive read is measured without
    // that limit, to show what the index saves.
    options.maxReadLeaves = SIZE_MAX;
    options.maxReadBytes = SIZE_MAX;
    bench::BenchServer server(store, options, 16);
    std::mt19937 rng(42);

    auto t0 = std::chrono::steady_clock::now();
    Populate(server.service().database(), users, rng);
    std::printf("populated %d users in %.1f s\n", users, bench::MsSince(t0) / 1000);

    auto c = bench::Connect(server.port());
    auto me = bench::SignUp(*c, "me@bench.invalid");
    httplib::Headers h{{"Authorization", "Bearer " + me.idToken}};
    c->Put("/v1/db/users/" + me.uid, h, R"({"username":"me","HighScore":500000})", "application/json");

    auto query = [&](const std::string& uid) {
        auto r = c->Get("/v1/scoreboard?orderBy=%22HighScore%22&top=10&uid=" + uid, h);
        if (!r || r->status != 200) {
            std::fprintf(stderr, "scoreboard failed\n");
            std::exit(1);
        }
        return r->body;
    };
    auto t1 = std::chrono::steady_clock::now();
    query(me.uid);
    std::printf("first scoreboard query (loads the index into memory): %.0f ms\n", bench::MsSince(t1));

    std::vector<double> lat;
    for (int q = 0; q < queries; ++q) {
        char uid[32];
        std::snprintf(uid, sizeof uid, "bench%023d", static_cast<int>(rng() % static_cast<unsigned>(users)));
        auto t = std::chrono::steady_clock::now();
        query(uid);
        lat.push_back(bench::MsSince(t));
        // Every tenth query follows a new best score, so the index catch-up is measured too.
        if (q % 10 == 0)
            c->Put("/v1/db/users/" + me.uid + "/HighScore", h, std::to_string(rng() % 1000000), "application/json");
    }
    std::printf("indexed scoreboard, %d users: p50 %.2f ms, p99 %.2f ms, max %.2f ms (%d queries)\n", users,
                bench::Percentile(lat, 0.5), bench::Percentile(lat, 0.99), bench::Percentile(lat, 1.0), queries);

    std::vector<double> naive;
    size_t bytes = 0;
    for (int r = 0; r < naiveRuns; ++r) {
        auto t = std::chrono::steady_clock::now();
        auto res = c->Get("/v1/db/users?orderBy=%22HighScore%22", h);
        if (!res || res->status != 200) {
            std::fprintf(stderr, "full read failed\n");
            return 1;
        }
        auto list = nlohmann::json::parse(res->body);  // the game parses the whole answer too
        naive.push_back(bench::MsSince(t));
        bytes = res->body.size();
    }
    std::printf("full ordered read of users (naive), %d users: p50 %.0f ms, max %.0f ms, %.1f MB per answer (%d runs)\n",
                users, bench::Percentile(naive, 0.5), bench::Percentile(naive, 1.0), static_cast<double>(bytes) / 1e6,
                naiveRuns);
    return 0;
}
