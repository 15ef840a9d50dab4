#pragma once
// A pillfall-cloud instance inside the benchmark process, on a loopback port,
// plus the small helpers every benchmark needs. The load goes through real
// sockets and the real HTTP stack; only start-up is in-process.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "cloud/Clock.h"
#include "cloud/http/CloudService.h"
#include "cloud/http/HttpServer.h"
#include "cloud/sql/OpenDatabase.h"
#include "cloud/sql/SqlConnection.h"

namespace bench {

class BenchServer {
public:
    BenchServer(const std::string& store, cloud::CloudOptions options, size_t threads = 64, size_t loopThreads = 0,
                cloud::ServerOptions serverOptions = cloud::ServerOptions()) {
        options.outbox = std::filesystem::temp_directory_path() / "pf-bench-outbox";
        options.signUpsPerClient = 0;  // every bench user signs up from loopback
        service_ = std::make_unique<cloud::CloudService>(cloud::OpenDatabase(store, threads), options, clock_);
        serverOptions.threads = threads;
        if (loopThreads > 0) serverOptions.loopThreads = loopThreads;
        server_ = std::make_unique<cloud::HttpServer>(*service_, serverOptions);
        port_ = server_->Bind("127.0.0.1", 0);
        thread_ = std::thread([this] { server_->Run(); });
    }
    ~BenchServer() {
        server_->Stop();
        thread_.join();
    }
    int port() const { return port_; }
    cloud::CloudService& service() { return *service_; }
    cloud::HttpServer& http() { return *server_; }

    // Moves the service's clock on: a bench that plays levels faster than a
    // player sends their proofs as if each level had taken its time.
    void AdvanceClock(int64_t ms) { clock_.ahead += ms; }

private:
    class AheadClock final : public cloud::Clock {
    public:
        int64_t NowMs() const override { return system.NowMs() + ahead.load(); }
        cloud::SystemClock system;
        std::atomic<int64_t> ahead{0};
    };
    AheadClock clock_;
    std::unique_ptr<cloud::CloudService> service_;
    std::unique_ptr<cloud::HttpServer> server_;
    std::thread thread_;
    int port_ = -1;
};

inline std::unique_ptr<httplib::Client> Connect(int port) {
    auto c = std::make_unique<httplib::Client>("127.0.0.1", port);
    c->set_keep_alive(true);
    c->set_tcp_nodelay(true);
    c->set_read_timeout(120, 0);
    return c;
}

struct Account {
    std::string uid, idToken;
};

inline Account SignUp(httplib::Client& c, const std::string& email) {
    auto r = c.Post("/v1/accounts:signUp", nlohmann::json{{"email", email}, {"password", "bench-password"}}.dump(),
                    "application/json");
    if (!r || r->status != 200) {
        std::fprintf(stderr, "sign-up failed\n");
        std::exit(1);
    }
    auto j = nlohmann::json::parse(r->body);
    return {j["localId"], j["idToken"]};
}

inline double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1));
    return v[i];
}

inline double MsSince(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t).count();
}

inline std::string ArgOr(int argc, char** argv, const std::string& name, const std::string& fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (argv[i] == "--" + name) return argv[i + 1];
    return fallback;
}

// A bench's scratch SQLite store ("sqlite:PATH") as new: its file and the
// write-ahead log and shared-memory files beside it removed.
inline void RemoveSqliteFiles(const std::string& store) {
    const std::string file = store.rfind("sqlite:", 0) == 0 ? store.substr(7) : store;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file + suffix);
}

// One line of /proc/self/status ("VmRSS:", "VmHWM:"), in KiB; 0 when missing.
inline long StatusKiB(const char* field) {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
    return 0;
}

// `users` players written straight into the store, inside the caller's
// transaction: a name, a best score (from a fixed seed, so every run ranks
// the same), optionally a small save, and their scoreboard index rows. Their
// ids are "bench" and 23 digits.
inline void InsertPlayers(cloud::SqlConnection& conn, int users, bool withSave) {
    std::mt19937 rng(7);
    for (int i = 0; i < users; ++i) {
        char uid[32];
        std::snprintf(uid, sizeof uid, "bench%023d", i);
        const std::string base = std::string("users/") + uid;
        const int score = static_cast<int>(rng() % 1000000);
        conn.Exec("INSERT INTO nodes(path, value) VALUES (?, ?)", {base + "/username", "\"player" + std::to_string(i) + "\""});
        conn.Exec("INSERT INTO nodes(path, value) VALUES (?, ?)", {base + "/HighScore", std::to_string(score)});
        if (withSave)
            conn.Exec("INSERT INTO nodes(path, value) VALUES (?, ?)", {base + "/save", "\"" + std::string(344, 'Q') + "\""});
        conn.Exec("INSERT INTO sb_index(uid, cls, num, str) VALUES (?, 3, ?, '')", {std::string(uid), double(score)});
    }
}

}  // namespace bench
