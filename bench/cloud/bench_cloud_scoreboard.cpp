// Scoreboard latency with many users and many readers: the indexed query (top
// ten plus the asking user's position) from --readers clients at once while a
// new best score is written --writes-per-second times a second; the load of
// the index (time, memory per user); the query when the listed users keep
// --leaves leaves each besides their public fields; and, for comparison, the
// full ordered read of "users" that the naive method does.
//   bench_cloud_scoreboard [--users 1000000] [--readers 32] [--seconds 10] [--writes-per-second 10]
//                          [--leaves 4900] [--queries 1000] [--naive-runs 1] [--store sqlite:/tmp/...]
//                          [--loop-threads N] [--reader-qps Q]
// --reader-qps paces each HTTP reader to Q queries a second (0, the default:
// back to back). Readers that never pause measure throughput: with 32 of them
// an answer waits for the other 31, so the p50 is about 32 over the answers a
// second. Paced readers measure how long one answer takes while the others
// read; each latency counts from the moment its query was due, so a reader
// that falls behind is charged for the wait.
//
// The population is written straight into the store (records and index rows
// in the service's own layout) because a million sign-ups would measure
// Argon2id, not the scoreboard.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <fstream>
#include <random>

#include "BenchServer.h"
#include "cloud/scoreboard/ScoreboardIndex.h"
#include "cloud/sql/Transaction.h"

namespace {

constexpr int kHeavyUsers = 200;  // the highest scores, the ones every top list shows

std::string Uid(int i) {
    char uid[32];
    std::snprintf(uid, sizeof uid, "bench%023d", i);
    return uid;
}

// Users 0..kHeavyUsers-1 get the highest scores and, with --leaves, that many
// private leaves each.
void Populate(cloud::SqlDatabase& db, int users, int leaves, std::mt19937& rng) {
    auto conn = db.Acquire();
    cloud::Transaction tx(*conn, cloud::TxKind::Write);
    for (int i = 0; i < users; ++i) {
        const std::string uid = Uid(i);
        const std::string base = "users/" + uid;
        const int score = i < kHeavyUsers ? 2000000 - i : static_cast<int>(rng() % 1000000);
        conn->Exec("INSERT INTO nodes(path, value) VALUES (?, ?)", {base + "/username", "\"player" + std::to_string(i) + "\""});
        conn->Exec("INSERT INTO nodes(path, value) VALUES (?, ?)", {base + "/HighScore", std::to_string(score)});
        conn->Exec("INSERT INTO nodes(path, value) VALUES (?, ?)", {base + "/save", "\"" + std::string(344, 'Q') + "\""});
        if (i < kHeavyUsers)
            for (int l = 0; l < leaves; ++l) {
                char leaf[48];
                std::snprintf(leaf, sizeof leaf, "/stats/s%06d", l);
                conn->Exec("INSERT INTO nodes(path, value) VALUES (?, ?)", {base + leaf, std::to_string(rng() % 100000)});
            }
        conn->Exec("INSERT INTO sb_index(uid, cls, num, str) VALUES (?, 3, ?, '')", {uid, double(score)});
    }
    conn->Exec("INSERT INTO sb_log(uid) VALUES (NULL)");
    tx.Commit();
}

long RssKiB() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

struct Stats {
    std::vector<double> lat;
    long failures = 0;
};

}  // namespace

int main(int argc, char** argv) {
    const int users = std::stoi(bench::ArgOr(argc, argv, "users", "1000000"));
    const int readers = std::stoi(bench::ArgOr(argc, argv, "readers", "32"));
    const double seconds = std::stod(bench::ArgOr(argc, argv, "seconds", "10"));
    const double writesPerSecond = std::stod(bench::ArgOr(argc, argv, "writes-per-second", "10"));
    const int leaves = std::stoi(bench::ArgOr(argc, argv, "leaves", "4900"));
    const int queries = std::stoi(bench::ArgOr(argc, argv, "queries", "1000"));
    const int naiveRuns = std::stoi(bench::ArgOr(argc, argv, "naive-runs", "1"));
    std::string store = bench::ArgOr(argc, argv, "store", "sqlite:/tmp/pf-bench-scoreboard.sqlite");
    if (store.rfind("sqlite:", 0) == 0)
        bench::RemoveSqliteFiles(store);
    cloud::CloudOptions options;
    options.argon2OpsLimit = 1;
    options.argon2MemLimitBytes = 8 * 1024;
    // The server refuses reads this big; the naive read is measured without
    // that limit, to show what the index saves.
    options.maxReadLeaves = SIZE_MAX;
    options.maxReadBytes = SIZE_MAX;
    // A worker per reader and a few to spare, so the figure is the query's and not a queue's.
    const int loopThreads = std::stoi(bench::ArgOr(argc, argv, "loop-threads", "0"));  // 0: the server's default
    const double readerQps = std::stod(bench::ArgOr(argc, argv, "reader-qps", "0"));
    bench::BenchServer server(store, options, static_cast<size_t>(readers) + 8, static_cast<size_t>(loopThreads));
    std::mt19937 rng(42);

    auto t0 = std::chrono::steady_clock::now();
    Populate(server.service().database(), users, leaves, rng);
    std::printf("populated %d users (%d of them with %d more leaves) in %.1f s\n", users, kHeavyUsers, leaves,
                bench::MsSince(t0) / 1000);

    auto c = bench::Connect(server.port());
    auto me = bench::SignUp(*c, "me@bench.invalid");
    httplib::Headers h{{"Authorization", "Bearer " + me.idToken}};
    c->Put("/v1/db/users/" + me.uid, h, R"({"username":"me","HighScore":500000})", "application/json");

    auto query = [&](httplib::Client& client, const std::string& uid, int top) {
        return client.Get("/v1/scoreboard?orderBy=%22HighScore%22&top=" + std::to_string(top) + "&uid=" + uid, h);
    };
    const long rssBefore = RssKiB();
    auto t1 = std::chrono::steady_clock::now();
    if (auto r = query(*c, me.uid, 10); !r || r->status != 200) {
        std::fprintf(stderr, "scoreboard failed\n");
        return 1;
    }
    const double loadMs = bench::MsSince(t1);
    const long rssAfter = RssKiB();
    std::printf("first scoreboard query (loads the index into memory): %.0f ms; RSS %+.0f MiB, %.0f bytes per user\n",
                loadMs, static_cast<double>(rssAfter - rssBefore) / 1024,
                static_cast<double>(rssAfter - rssBefore) * 1024 / users);

    // One writer of new best scores, ten a second by default, while readers read.
    std::atomic<bool> stop{false};
    int score = 500000;
    auto startWriter = [&](long& written, long& writeFailures) {
        return std::thread([&, w = &written, f = &writeFailures] {
            auto client = bench::Connect(server.port());
            const auto period = std::chrono::duration<double>(1.0 / std::max(writesPerSecond, 0.001));
            auto next = std::chrono::steady_clock::now();
            while (!stop) {
                auto r = client->Put("/v1/db/users/" + me.uid + "/HighScore", h, std::to_string(++score), "application/json");
                if (!r || r->status != 200) ++*f;
                ++*w;
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
                std::this_thread::sleep_until(next);
            }
        });
    };

    // The index alone, as the service's queries use it (a look at the log,
    // then the version's top ten and one position), from --readers threads.
    {
        cloud::ScoreboardIndex index("users", "HighScore", server.service().database().dialect());
        auto conn = server.service().database().Acquire();
        auto tl = std::chrono::steady_clock::now();
        auto snap = index.Fresh(*conn);
        std::printf("index alone: loaded %zu rows in %.0f ms, %.0f bytes per user in the index\n", snap->Count(),
                    bench::MsSince(tl), static_cast<double>(snap->MemoryBytes()) / static_cast<double>(snap->Count()));
        snap.reset();
        std::vector<std::vector<double>> lat(static_cast<size_t>(readers));
        std::vector<std::thread> pool;
        long written = 0, writeFailures = 0;
        auto writer = startWriter(written, writeFailures);
        for (int i = 0; i < readers; ++i) {
            pool.emplace_back([&, i] {
                auto own = server.service().database().Acquire();
                std::mt19937 local(static_cast<unsigned>(i) + 99);
                while (!stop) {
                    auto t = std::chrono::steady_clock::now();
                    auto v = index.Fresh(*own);
                    auto top = v->Top(10);
                    auto pos = v->PositionOf(Uid(static_cast<int>(local() % static_cast<unsigned>(users))));
                    if (top.empty() || !pos) std::exit(1);
                    lat[static_cast<size_t>(i)].push_back(bench::MsSince(t));
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        stop = true;
        for (auto& t : pool) t.join();
        writer.join();
        stop = false;
        std::vector<double> all;
        for (auto& l : lat) all.insert(all.end(), l.begin(), l.end());
        std::printf("index alone, %d readers, %ld new best scores: p50 %.3f ms, p99 %.3f ms, max %.2f ms (%zu queries)\n",
                    readers, written, bench::Percentile(all, 0.5), bench::Percentile(all, 0.99),
                    bench::Percentile(all, 1.0), all.size());
    }

    // Many readers through HTTP, one writer of new best scores.
    std::vector<Stats> stats(static_cast<size_t>(readers));
    std::vector<std::thread> threads;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < readers; ++i) {
        threads.emplace_back([&, i] {
            auto client = bench::Connect(server.port());
            std::mt19937 local(static_cast<unsigned>(i) + 7);
            auto& s = stats[static_cast<size_t>(i)];
            const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(readerQps > 0 ? 1.0 / readerQps : 0.0));
            // Paced readers start spread over one interval, not all at once.
            auto due = std::chrono::steady_clock::now() + interval * i / std::max(1, readers);
            while (!stop) {
                const std::string uid = Uid(static_cast<int>(local() % static_cast<unsigned>(users)));
                auto t = std::chrono::steady_clock::now();
                if (readerQps > 0) {
                    std::this_thread::sleep_until(due);
                    t = due;
                    due += interval;
                }
                auto r = query(*client, uid, 10);
                if (!r || r->status != 200) ++s.failures;
                s.lat.push_back(bench::MsSince(t));
            }
        });
    }
    long written = 0, writeFailures = 0;
    std::thread writer = startWriter(written, writeFailures);
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& t : threads) t.join();
    writer.join();
    const double elapsed = bench::MsSince(start) / 1000;
    std::vector<double> all;
    long failures = 0;
    for (auto& s : stats) {
        all.insert(all.end(), s.lat.begin(), s.lat.end());
        failures += s.failures;
    }
    std::printf("indexed scoreboard, %d users, %d readers%s, %ld new best scores in %.1f s: p50 %.2f ms, p99 %.2f ms, "
                "max %.2f ms (%zu queries, %.0f/s, %ld failed, %ld writes failed)\n",
                users, readers,
                readerQps > 0 ? (" at " + std::to_string(static_cast<int>(readerQps)) + " queries/s each").c_str()
                              : " back to back",
                written, elapsed, bench::Percentile(all, 0.5), bench::Percentile(all, 0.99),
                bench::Percentile(all, 1.0), all.size(), static_cast<double>(all.size()) / elapsed, failures,
                writeFailures);

    // The listed users keep many leaves besides the public fields.
    for (int top : {10, 100}) {
        std::vector<double> lat;
        size_t bytes = 0;
        for (int q = 0; q < queries; ++q) {
            auto t = std::chrono::steady_clock::now();
            auto r = query(*c, Uid(q % kHeavyUsers), top);
            if (!r || r->status != 200) {
                std::fprintf(stderr, "scoreboard failed\n");
                return 1;
            }
            lat.push_back(bench::MsSince(t));
            bytes = r->body.size();
        }
        std::printf("top-%d, listed users with %d leaves each, one reader: p50 %.2f ms, p99 %.2f ms (%d queries, %zu B "
                    "per answer)\n",
                    top, leaves, bench::Percentile(lat, 0.5), bench::Percentile(lat, 0.99), queries, bytes);
    }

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
    if (naiveRuns > 0)
        std::printf("full ordered read of users (naive), %d users: p50 %.0f ms, max %.0f ms, %.1f MB per answer (%d runs)\n",
                    users, bench::Percentile(naive, 0.5), bench::Percentile(naive, 1.0),
                    static_cast<double>(bytes) / 1e6, naiveRuns);
    return failures == 0 && writeFailures == 0 ? 0 : 1;
}
