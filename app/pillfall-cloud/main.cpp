// pillfall-cloud: accounts, the JSON-tree database and the scoreboard over HTTP.
//
//   pillfall-cloud serve --listen 127.0.0.1:8080 --store sqlite:cloud.sqlite
//   pillfall-cloud serve --listen 0.0.0.0:8080 --store postgresql://pillfall@db/pillfall
//   pillfall-cloud serve --listen 127.0.0.1:8080 --store sqlite:cloud.sqlite --web build-web/site   (and the browser game)
//
// Secrets never go on the command line (other users can read it): the SMTP
// password comes from PF_SMTP_PASSWORD, a PostgreSQL password from the URL in
// PF_STORE or from libpq's own PGPASSWORD / ~/.pgpass, the seal of the token
// signing keys from PF_TOKEN_KEY_SEAL.
#include <CLI/CLI.hpp>
#include <pwd.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <unistd.h>

#include "cloud/http/CloudService.h"
#include "cloud/runs/VerifierPool.h"
#include "cloud/http/HttpServer.h"
#include "cloud/http/StaticFiles.h"
#include "cloud/metrics/MetricsPage.h"
#include "cloud/metrics/MetricsServer.h"
#include "cloud/metrics/RequestMetrics.h"
#include "cloud/ops/AdminTool.h"
#include "cloud/ops/StoreBackup.h"
#include "cloud/sql/OpenDatabase.h"
#include "cloud/sql/PostgresDatabase.h"
#include "cloud/sql/ReadReplicas.h"
#include "cloud/sql/SchemaTooNew.h"
#include "cloud/sql/SqlError.h"
#include "cloud/versus/RefereeProcess.h"
#include "cloud/versus/VersusHub.h"
#include "wire/VersusFields.h"

namespace {

// The options of serve that are not fields of CloudOptions; the parser writes into them directly
// and Serve turns them into server settings. The initial values are the defaults the help text
// shows. For the argon2 and hash memory fields, 0 means not given, and the value already in
// CloudOptions stays.
struct ServeArgs {
    std::string listen = "127.0.0.1:8080";
    std::string store = "sqlite:pillfall-cloud.sqlite";
    size_t threads = 32;
    size_t poolSize = 32;
    size_t maxConnections = 10'000;
    size_t maxConnectionsPerAddress = 256;
    size_t maxConnectionsPerPrefix = 1024;
    size_t sendBufferKib = 64;
    size_t maxQueuedMib = 32;
    bool accessLog = false;
    bool readsOnWorkers = false;
    uint64_t argon2Ops = 0;
    size_t argon2MemKib = 0;
    size_t hashMemoryMib = 0;
    std::vector<std::string> trustedProxies;
    std::vector<std::string> readStores;
    int64_t maxReplicaLagMs = 5000;
    std::string metricsListen;  // empty: no metrics listener
    int referees = 1;  // referee processes for online versus; 0: none
    int versusLevel = 4, versusSpeed = 2;
};

// Splits at the last colon, since an IPv6 host has colons of its own: "[::1]:8080" gives host
// "::1" and port 8080. False means no colon, an empty host, or a port that is no number or outside
// 0 to 65535. Port 0 is valid and lets the system choose. The outputs may already be changed when
// it returns false, so use them only after true.
bool SplitHostPort(const std::string& listen, std::string& host, int& port) {
    auto colon = listen.rfind(':');
    if (colon == std::string::npos) return false;
    host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    // stoi throws both for text without a number and for one too large for an int; either way it
    // is the caller's usage message, not a crash.
    try {
        port = std::stoi(listen.substr(colon + 1));
    } catch (...) {
        return false;
    }
    return port >= 0 && port <= 65535 && !host.empty();
}

// Without --public-url, mails link to the address the service listens on; a
// wildcard address names no host, so the machine's own name stands in.
std::string DefaultPublicUrl(const std::string& host, int port) {
    std::string name = host;
    if (host == "0.0.0.0" || host == "::") {
        // The buffer is zeroed and its last byte is withheld from the call, because gethostname
        // need not terminate a name it had to cut.
        char buffer[256] = {};
        name = ::gethostname(buffer, sizeof buffer - 1) == 0 && buffer[0] ? buffer : "localhost";
    }
    if (name.find(':') != std::string::npos) name = "[" + name + "]";
    return "http://" + name + ":" + std::to_string(port);
}

// Each connection is a descriptor: take all the system allows, and keep some
// back for the store, the mail relay and log files. Returns how many
// connections that leaves room for.
size_t RaiseDescriptorLimit() {
    rlimit lim{};
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return 1000;
    // A process may raise its soft limit up to the hard one without privileges. The limit is read
    // again afterwards because the raise can be refused, and the result must count what was really
    // granted.
    if (lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
        getrlimit(RLIMIT_NOFILE, &lim);
    }
    // A limit of 1024 leaves 1024 - 128 = 896 connections. At 256 or below the answer is a flat
    // 128, which also keeps the unsigned subtraction from going below zero.
    return lim.rlim_cur > 256 ? static_cast<size_t>(lim.rlim_cur) - 128 : 128;
}

// Runs the server until a signal stops it and returns the exit status: 2 when the settings or the
// store's schema version rule out a start, 1 when the store or a port cannot be opened or the
// server fails, 0 after a normal stop. Settings are checked before the store is opened, so a typo
// does not touch the database. The locals below refer to each other, and their order of
// declaration is also the order that tears them down correctly.
int Serve(ServeArgs args, cloud::CloudOptions options) {
    std::string host;
    int port = 0;
    if (!SplitHostPort(args.listen, host, port)) {
        std::fprintf(stderr, "pillfall-cloud: --listen wants HOST:PORT, got %s\n", args.listen.c_str());
        return 2;
    }
    // Replaced here, before the scheme of the store is examined below, so that a PostgreSQL URL
    // from the environment also permits read stores.
    if (const char* env = std::getenv("PF_STORE"); env && args.store == "env") args.store = env;
    if (const char* pw = std::getenv("PF_SMTP_PASSWORD")) options.smtp.password = pw;
    if (const char* seal = std::getenv("PF_TOKEN_KEY_SEAL")) {
        // 64 hex digits: the 32 bytes that seal the token signing keys in the store.
        const std::string hex = seal;
        std::string bytes;
        // A text of the wrong length skips the loop and a bad digit ends it early, so both arrive
        // at the size check with fewer than 32 bytes. The digits are tested first because stoi
        // alone would take pairs such as "+1" or "1g". The pair "ff" becomes the single byte 255.
        for (size_t i = 0; hex.size() == 64 && i < hex.size(); i += 2) {
            const std::string pair = hex.substr(i, 2);
            if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) break;
            bytes.push_back(static_cast<char>(std::stoi(pair, nullptr, 16)));
        }
        if (bytes.size() != 32) {
            std::fprintf(stderr, "pillfall-cloud: PF_TOKEN_KEY_SEAL wants 64 hex digits (32 bytes)\n");
            return 2;
        }
        options.tokenKeySeal = std::move(bytes);
    }
    // Zero leaves the value in options alone. Memory is given in KiB or MiB and kept in bytes:
    // 65536 KiB becomes 67108864.
    if (args.argon2Ops) options.argon2OpsLimit = args.argon2Ops;
    if (args.argon2MemKib) options.argon2MemLimitBytes = args.argon2MemKib * 1024;
    if (args.hashMemoryMib) options.hashBudgetBytes = args.hashMemoryMib * 1024 * 1024;
    std::string proxyError;
    auto proxies = cloud::TrustedProxies::Parse(args.trustedProxies, proxyError);
    if (!proxies) {
        std::fprintf(stderr, "pillfall-cloud: --trusted-proxy: %s\n", proxyError.c_str());
        return 2;
    }
    // rfind with position 0 can only match at the start, so this tests the prefix without
    // searching the rest of the URL.
    const bool postgres = args.store.rfind("postgresql://", 0) == 0 || args.store.rfind("postgres://", 0) == 0;
    if (!args.readStores.empty() && !postgres) {
        std::fprintf(stderr, "pillfall-cloud: --read-store needs a PostgreSQL --store (replicas of it)\n");
        return 2;
    }
    for (const auto& url : args.readStores) {
        if (url.rfind("postgresql://", 0) != 0 && url.rfind("postgres://", 0) != 0) {
            // The URL may carry a password, so it is printed only after going through
            // RedactUrlPassword.
            std::fprintf(stderr, "pillfall-cloud: --read-store wants a postgresql:// URL, got %s\n",
                         cloud::RedactUrlPassword(url).c_str());
            return 2;
        }
    }
    // The game's folder is checked before anything opens: a build tree passed
    // by mistake is one line naming the staged folder, not a crash.
    if (!options.webFolder.empty()) {
        try {
            // Built only to see whether the constructor throws, and dropped at once; the folder
            // itself reaches the service through options.
            cloud::StaticFiles check(options.webFolder);
        } catch (const std::runtime_error& e) {
            std::fprintf(stderr, "pillfall-cloud: %s\n", e.what());
            return 2;
        }
    }
    std::string metricsHost;
    int metricsPort = 0;
    if (!args.metricsListen.empty()) {
        if (!SplitHostPort(args.metricsListen, metricsHost, metricsPort)) {
            std::fprintf(stderr, "pillfall-cloud: --metrics-listen wants HOST:PORT, got %s\n", args.metricsListen.c_str());
            return 2;
        }
        // Two listeners that both ask for port 0 are let through, since the system gives each a
        // port of its own.
        if (metricsHost == host && metricsPort == port && port != 0) {
            std::fprintf(stderr, "pillfall-cloud: --metrics-listen must differ from --listen: metrics are never public\n");
            return 2;
        }
    }
    if (args.maxReplicaLagMs < 1) {
        std::fprintf(stderr, "pillfall-cloud: --max-replica-lag must be at least 1 ms\n");
        return 2;
    }

    // A verified board whose verifier does not run would take proofs and never decide them.
    std::string verifierRules;
    if (options.scores == cloud::ScoreMode::Verified && options.verifier.workers > 0) {
        const auto program = options.verifier.program.empty() ? cloud::VerifierPool::DefaultProgram() : options.verifier.program;
        std::string why;
        // The handshake also yields the rules version, which the start-up lines show. With 0
        // workers this step is skipped, and the server starts without a verifier having been
        // tried.
        const auto rules = cloud::VerifierPool::Handshake(program, why);
        if (!rules) {
            std::fprintf(stderr, "pillfall-cloud: the verifier does not run: %s (--verifier PATH names it)\n", why.c_str());
            return 2;
        }
        verifierRules = ", rules version " + std::to_string(*rules);
    }

    // Signals are taken by one thread that stops the server; block them everywhere else.
    sigset_t stopSignals;
    // This has to come before the threads below are started, because a new thread inherits the
    // mask of the one that creates it. A thread with these signals unblocked could receive SIGTERM
    // and end the process without a clean stop. A signal that arrives during start-up stays
    // pending until the stopper thread waits for it.
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // Past a file-size limit (ulimit -f, a quota set that way) a write fails
    // with EFBIG, which the store answers as a full disk (503, not ready);
    // the signal that comes with it would end the process instead.
    std::signal(SIGXFSZ, SIG_IGN);

    std::unique_ptr<cloud::SqlDatabase> db;
    cloud::SchemaReport schema;
    try {
        // Fills schema with the version found and the version reached; the two differ when opening
        // the store upgraded it, which is reported once the server listens.
        db = cloud::OpenDatabase(args.store, args.poolSize, &schema);
    } catch (const cloud::SchemaTooNew& e) {
        std::fprintf(stderr, "pillfall-cloud: %s\n", e.what());
        return 2;
    } catch (const cloud::SqlError& e) {
        std::fprintf(stderr, "pillfall-cloud: cannot open the store: %s\n", e.what());
        return 1;
    }
    // Taken now because db is moved into the service two lines on and is null from then on.
    std::string described = db->Describe();
    cloud::SystemClock clock;
    cloud::CloudService service(std::move(db), options, clock);
    if (!args.readStores.empty()) {
        try {
            // The service must exist first: the replicas are tied to the primary database it now
            // owns.
            service.UseReadReplicas(std::make_unique<cloud::ReadReplicas>(
                service.database(), args.store, args.readStores, args.poolSize,
                std::chrono::milliseconds(args.maxReplicaLagMs)));
        } catch (const cloud::SqlError& e) {
            std::fprintf(stderr, "pillfall-cloud: cannot open a read store: %s\n", e.what());
            return 1;
        }
        described += ", " + std::to_string(args.readStores.size()) + " read replica(s) at most " +
                     std::to_string(args.maxReplicaLagMs) + " ms behind";
    }
    cloud::ServerOptions serverOptions;
    serverOptions.threads = args.threads;
    serverOptions.accessLog = args.accessLog;
    serverOptions.answerKeptOnLoop = !args.readsOnWorkers;
    // The smaller number wins: with 10000 asked for and a hard limit of 4096 descriptors, the cap
    // is 4096 - 128 = 3968. Accepting more would leave the store and the log files without
    // descriptors.
    serverOptions.maxConnections = std::min(args.maxConnections, RaiseDescriptorLimit());
    serverOptions.maxConnectionsPerAddress = args.maxConnectionsPerAddress;
    serverOptions.maxConnectionsPerPrefix = args.maxConnectionsPerPrefix;
    serverOptions.sendBufferBytes = args.sendBufferKib * 1024;
    serverOptions.maxQueuedBytes = args.maxQueuedMib * 1024 * 1024;
    serverOptions.trustedProxies = std::move(*proxies);
    // Declared before the server, which gets a pointer to it, so it is destroyed after the server.
    // The pointer is set only when a metrics listener was asked for.
    cloud::RequestMetrics requestMetrics;
    if (!args.metricsListen.empty()) serverOptions.metrics = &requestMetrics;
    // Online versus: matches judged by referee processes (the verifier
    // program), the hub's clock ticking the reconnect deadlines and the queue.
    std::unique_ptr<cloud::versus::RefereeProcess> referee;
    // Declared after referee because it works on a reference to it: locals are destroyed in
    // reverse order, so the hub goes first. With 0 referees both stay null, and the server options
    // receive no hub.
    std::unique_ptr<cloud::versus::VersusHub> hub;
    if (args.referees > 0) {
        referee = std::make_unique<cloud::versus::RefereeProcess>(options.verifier.program, args.referees,
                                                                  options.verifier.memoryMib);
        cloud::versus::MatchSettings settings;
        settings.level = args.versusLevel;
        settings.speed = args.versusSpeed;
        hub = std::make_unique<cloud::versus::VersusHub>(clock, *referee, settings);
        // The lambda holds the service by reference; that works because service is declared
        // earlier and so outlives the hub that calls it.
        hub->SetRecorder([&service](const std::string& id, const std::array<std::string, 2>& uids, int winner,
                                    const std::string& reason) { return service.RecordVersus(id, uids, winner, reason); });
        serverOptions.versus = hub.get();
    }
    std::atomic<bool> ticking{true};
    // Sleeps before each tick, so a stop may take up to 250 ms to be noticed. The thread runs even
    // without a hub and then does nothing but wait.
    std::thread ticker([&] {
        while (ticking) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            if (hub) hub->Tick();
        }
    });
    // Joins the ticker on every way out, including the early returns below when a port cannot be
    // bound: destroying a std::thread that is still joinable ends the process. Declared after hub,
    // so the thread has finished before the hub it ticks is destroyed.
    struct StopTicker {
        std::atomic<bool>& on;
        std::thread& thread;
        ~StopTicker() {
            // Must come before the join, or the loop would never end and the join would wait
            // forever.
            on = false;
            thread.join();
        }
    } stopTicker{ticking, ticker};
    cloud::HttpServer server(service, serverOptions);
    // Returns the port really in use, which matters when port 0 was asked for; a negative value
    // means failure. The messages and the public URL below use this number, not the one from the
    // command line.
    int bound = server.Bind(host, port);
    if (bound < 0) {
        std::fprintf(stderr, "pillfall-cloud: cannot listen on %s\n", args.listen.c_str());
        return 1;
    }
    std::string metricsAt;
    cloud::MetricsPage metricsPage(requestMetrics, service);
    // The callback reads the server's live counters by reference. Declared after server and
    // metricsPage, so the metrics listener is gone before either of them.
    cloud::MetricsServer metrics([&] {
        return metricsPage.Render({server.OpenConnections(), server.IdleConnections(), server.QueuedBytes()});
    });
    if (!args.metricsListen.empty()) {
        const int metricsBound = metrics.Start(metricsHost, metricsPort);
        if (metricsBound < 0) {
            std::fprintf(stderr, "pillfall-cloud: cannot listen on %s for metrics\n", args.metricsListen.c_str());
            return 1;
        }
        metricsAt = "http://" + metricsHost + ":" + std::to_string(metricsBound) + "/metrics";
    }
    // Only possible after Bind: with port 0 the number for the links is not known any earlier.
    if (options.publicUrl.empty()) service.SetPublicUrl(DefaultPublicUrl(host, bound));
    std::printf("pillfall-cloud listening on %s:%d, store %s, reset page %s/reset\n", host.c_str(), bound,
                described.c_str(), service.options().publicUrl.c_str());
    if (schema.to != schema.from)
        std::printf("pillfall-cloud: store schema brought from version %d to %d\n", schema.from, schema.to);
    if (!metricsAt.empty()) std::printf("pillfall-cloud: metrics at %s\n", metricsAt.c_str());
    if (options.demoSocial)
        std::printf("pillfall-cloud: demo social provider ON: anyone can sign in as any social account they name "
                    "(for trials only)\n");
    else
        std::printf("pillfall-cloud: demo social provider off (--demo-social turns it on)\n");
    for (const auto& p : options.oidcProviders)
        std::printf("pillfall-cloud: social sign-in through %s (%s)\n", p.name.c_str(), p.issuer.c_str());
    if (options.scores == cloud::ScoreMode::Verified)
        std::printf("pillfall-cloud: verified scores, %d verifier process%s (%s%s)\n", options.verifier.workers,
                    options.verifier.workers == 1 ? "" : "es",
                    (options.verifier.program.empty() ? cloud::VerifierPool::DefaultProgram() : options.verifier.program).c_str(),
                    verifierRules.c_str());
    else
        std::printf("pillfall-cloud: open scores: clients write HighScore\n");
    // What sign-ins may cost in memory at most, for the operator's budget.
    std::printf("pillfall-cloud: at most %zu password hashes at once (%zu MiB)\n", service.hasher().gate().slots(),
                service.hasher().gate().slots() * service.options().argon2MemLimitBytes / (1024 * 1024));
    if (hub)
        std::printf("pillfall-cloud: online versus on %s, %d referee process%s, level %d speed %d\n",
                    wire::versus::kPath, args.referees, args.referees == 1 ? "" : "es", args.versusLevel, args.versusSpeed);
    // Into a pipe or a file stdout is fully buffered, and Run blocks next; without the flush a
    // supervisor would not see these lines while the server runs.
    std::fflush(stdout);

    // sigwait takes the blocked signal as an ordinary return value, so Stop runs in a normal
    // thread, free of the limits on signal handlers. Stop makes Run return in the main thread.
    std::thread stopper([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        server.Stop();
    });
    bool ok = server.Run();
    // Wake the stopper if the server ended by itself.
    pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    return ok ? 0 : 1;
}

// "env" reads the URL from PF_STORE, so a password stays off the command line.
std::string StoreFromArgs(const std::string& store) {
    // Used by backup, restore and admin. An unset PF_STORE gives an empty string, which is then
    // handed on as the store.
    if (store == "env") {
        const char* env = std::getenv("PF_STORE");
        return env ? env : "";
    }
    return store;
}

// Returns the exit status of the backup command. The summary goes to stderr like the errors, which
// leaves stdout empty.
int Backup(const std::string& store, const std::string& to) {
    try {
        std::fprintf(stderr, "pillfall-cloud: %s\n", cloud::StoreBackup::Backup(StoreFromArgs(store), to).c_str());
        return 0;
    } catch (const cloud::BackupError& e) {
        std::fprintf(stderr, "pillfall-cloud: backup refused: %s\n", e.what());
        return 1;
    }
}

// The mirror of Backup. force is passed through untouched; whether the target may be overwritten
// is decided in StoreBackup, and a refusal comes back as a BackupError and status 1.
int Restore(const std::string& from, const std::string& store, bool force) {
    try {
        std::fprintf(stderr, "pillfall-cloud: %s\n", cloud::StoreBackup::Restore(from, StoreFromArgs(store), force).c_str());
        return 0;
    } catch (const cloud::BackupError& e) {
        std::fprintf(stderr, "pillfall-cloud: restore refused: %s\n", e.what());
        return 1;
    }
}

// Who runs the admin tool, for its log: the login of the process's user.
std::string OperatorName() {
    // getpwuid returns null for a user id without a passwd entry, which is common in containers;
    // the log then names the number, such as "uid 1000".
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return pw->pw_name;
    return "uid " + std::to_string(::getuid());
}

// Runs one admin action directly on the store, without a server. The status line goes to stderr
// and the JSON answer to stdout, so the answer can be piped into another program. Returns 2 when
// the store's schema is newer than this program knows, and 1 when the store cannot be opened or
// the action fails or is declined.
int Admin(const std::string& store, const std::string& action, const std::string& who) {
    std::unique_ptr<cloud::SqlDatabase> db;
    try {
        // One connection is enough, as the tool runs a single action and exits.
        db = cloud::OpenDatabase(StoreFromArgs(store), 1);
    } catch (const cloud::SchemaTooNew& e) {
        std::fprintf(stderr, "pillfall-cloud: %s\n", e.what());
        return 2;
    } catch (const cloud::SqlError& e) {
        std::fprintf(stderr, "pillfall-cloud: cannot open the store: %s\n", e.what());
        return 1;
    }
    cloud::SystemClock clock;
    cloud::AdminTool tool(*db, clock, OperatorName());
    cloud::AdminTool::Outcome out;
    try {
        // The last branch takes whatever is left as unbar. That holds because the parser accepts
        // only the five names in main's actions table: a sixth one added there needs its own
        // branch here, or it would lift a bar.
        if (action == "find-user") out = tool.FindUser(who);
        else if (action == "sign-out") out = tool.SignOut(who);
        else if (action == "remove-score") out = tool.RemoveScore(who);
        else if (action == "bar") out = tool.Bar(who);
        else out = tool.Unbar(who);
    } catch (const cloud::SqlError& e) {
        std::fprintf(stderr, "pillfall-cloud admin: %s failed, nothing changed: %s\n", action.c_str(), e.what());
        return 1;
    }
    if (!out.ok) {
        std::fprintf(stderr, "pillfall-cloud admin: %s: %s\n", action.c_str(), out.line.c_str());
        return 1;
    }
    std::fprintf(stderr, "pillfall-cloud admin: %s\n", out.line.c_str());
    std::printf("%s\n", out.answer.dump(2).c_str());
    return 0;
}

}  // namespace

// Declares the options, parses them, and hands over to one of four commands. The option objects
// are bound by reference to the variables here, so these must stay alive until the parse is done.
// Where the help shows a default, capture_default_str reads the variable at that moment, so a
// default has to be assigned before its option is added.
int main(int argc, char** argv) {
    CLI::App app{"pillfall-cloud: accounts, cloud saves and the scoreboard for Pillfall"};
    // Exactly one command must be given; the dispatch after the parse relies on it, since what is
    // not backup, restore or admin is taken to be serve.
    app.require_subcommand(1);
    ServeArgs args;
    cloud::CloudOptions options;
    // The option writes to a plain string that starts with the path's default and is copied back
    // to options after the parse. The scores, verifier, web and provider options go through locals
    // in the same way.
    std::string outbox = options.outbox.string();

    auto* serve = app.add_subcommand("serve", "serve the HTTP API");
    serve->add_option("--listen", args.listen, "HOST:PORT to listen on (port 0 picks one)")->capture_default_str();
    serve->add_option("--store", args.store,
                      "sqlite:PATH or postgresql://... (or \"env\" to read PF_STORE, for URLs with a password)")
        ->capture_default_str();
    serve->add_option("--threads", args.threads, "workers that run requests (connections need none)")->capture_default_str();
    serve->add_option("--max-connections", args.maxConnections,
                      "open connections in all (at the cap the longest-idle one is closed for a new one)")
        ->capture_default_str();
    serve->add_option("--max-connections-per-address", args.maxConnectionsPerAddress,
                      "open connections from one client address")
        ->capture_default_str();
    serve->add_option("--max-connections-per-prefix", args.maxConnectionsPerPrefix,
                      "open connections from one /24 (IPv4) or /64 (IPv6) network, 0 for no cap")
        ->capture_default_str();
    serve->add_option("--send-buffer-kib", args.sendBufferKib,
                      "kernel send buffer of each connection, KiB (0: the kernel's own, which grows)")
        ->capture_default_str();
    serve->add_option("--max-queued-mib", args.maxQueuedMib,
                      "answer bytes waiting for slow clients, MiB, before the slowest are cut (0: no cap)")
        ->capture_default_str();
    serve->add_option("--pool", args.poolSize, "PostgreSQL connections per instance")->capture_default_str();
    serve->add_option("--outbox", outbox, "folder for password-reset mails when no relay is set")->capture_default_str();
    serve->add_option("--smtp-url", options.smtp.url, "SMTP relay, e.g. smtp://mail.example:587 (password: PF_SMTP_PASSWORD)");
    serve->add_option("--smtp-from", options.smtp.from, "sender address of mails")->capture_default_str();
    serve->add_option("--smtp-user", options.smtp.user, "SMTP user name");
    serve->add_option("--public-url", options.publicUrl,
                      "address of this service as players reach it, for the reset page's links in mails "
                      "(default: http://the --listen address)");
    // This and the next two show no captured default, since their 0 means not given and would
    // mislead in the help; the text names the real default instead.
    serve->add_option("--argon2-ops", args.argon2Ops, "Argon2id passes (default 2)");
    serve->add_option("--argon2-mem-kib", args.argon2MemKib, "Argon2id memory in KiB (default 65536)");
    serve->add_option("--hash-memory-mib", args.hashMemoryMib,
                      "memory all password hashes running at once may hold; the rest wait (default: one hash "
                      "per core, at most 8)");
    serve->add_flag("--distinct-sign-in-errors", options.distinctSignInErrors,
                    "answer a wrong password (code 12) and an unknown e-mail (code 14) apart, a reset for an "
                    "unknown e-mail with code 14 and a change to an address another account has proven with code "
                    "8, as older clients expect (default: one answer for each, whoever has an account)");
    serve->add_option("--failures-per-account-address", options.failuresPerAccountAddress,
                      "failed sign-ins per account from one client address per window")
        ->capture_default_str();
    serve->add_option("--failures-per-account", options.failuresPerAccount,
                      "failed sign-ins per account from addresses it has not signed in from, per window")
        ->capture_default_str();
    serve->add_option("--reset-mails-per-email", options.resetMailsPerEmail, "reset mails per e-mail address per hour")
        ->capture_default_str();
    serve->add_option("--reset-mails-per-client", options.resetMailsPerClient, "reset mails per client address per hour")
        ->capture_default_str();
    serve->add_option("--sign-ups-per-client", options.signUpsPerClient, "sign-ups per client address per hour")
        ->capture_default_str();
    serve->add_option("--watches-per-client", options.watchesPerClient,
                      "reads of a player's best game (runs/best) per client address per hour")
        ->capture_default_str();
    serve->add_option("--failures-per-address", options.failuresPerAddress, "failed sign-ins per client address per window")
        ->capture_default_str();
    serve->add_option("--trusted-proxy", args.trustedProxies,
                      "a load balancer's address or CIDR range whose X-Forwarded-For names the client (repeatable)");
    serve->add_option("--read-store", args.readStores,
                      "a PostgreSQL hot standby of --store for reads that may be a little stale (repeatable)");
    serve->add_option("--max-replica-lag", args.maxReplicaLagMs,
                      "ms a replica may be behind the primary and still serve reads")
        ->capture_default_str();
    serve->add_option("--metrics-listen", args.metricsListen,
                      "HOST:PORT for GET /metrics (Prometheus text), apart from --listen; off by default");
    serve->add_flag("--access-log", args.accessLog, "log method, path and status of each request");
    serve->add_flag("--reads-on-workers", args.readsOnWorkers,
                    "send even the reads answered from memory to a worker (by default the connection loop answers them)");
    options.demoSocial = false;
    serve->add_flag("--demo-social", options.demoSocial,
                    "offer the demo social provider (anyone signs in as any social account: trials only)");
    // A shared server's board shows only what it replayed; open is for a server among friends.
    options.scores = cloud::ScoreMode::Verified;
    std::string scores = "verified";
    serve->add_option("--scores", scores,
                      "verified: HighScore only from replayed proofs of runs; open: clients write HighScore")
        ->check(CLI::IsMember({"verified", "open"}))
        ->capture_default_str();
    std::string verifier;
    serve->add_option("--verifier", verifier, "the verifier program (default: pillfall-verify beside this program)");
    // Set before the option below is added, so that the help shows 2 and a command line without
    // --verifiers keeps it.
    options.verifier.workers = 2;
    serve->add_option("--verifiers", options.verifier.workers, "verifier processes of this instance (0: none)")
        ->check(CLI::Range(0, 256))
        ->capture_default_str();
    serve->add_option("--verifier-cpu-seconds", options.verifier.cpuSeconds, "CPU time per proof")
        ->check(CLI::Range(1, 600))
        ->capture_default_str();
    serve->add_option("--verifier-memory-mib", options.verifier.memoryMib, "memory limit of each verifier process")
        ->check(CLI::Range(64, 1 << 20))
        ->capture_default_str();
    std::vector<std::string> oidcProviders;
    serve->add_option("--oidc-provider", oidcProviders,
                      "an OpenID Connect provider players may sign in with: NAME=ISSUER_URL,CLIENT_ID[,CLIENT_SECRET_FILE] "
                      "(repeatable)");
    serve->add_option("--versus-referees", args.referees,
                      "referee processes that replay online versus matches (0: no online versus)")
        ->check(CLI::Range(0, 64))
        ->capture_default_str();
    serve->add_option("--versus-level", args.versusLevel, "the virus level of online versus matches")
        ->check(CLI::Range(0, 20))
        ->capture_default_str();
    serve->add_option("--versus-speed", args.versusSpeed, "the speed of online versus matches (1 to 3)")
        ->check(CLI::Range(1, 3))
        ->capture_default_str();
    std::string web;
    // The parser checks only that the folder exists; whether it holds the staged game is tested at
    // the start of Serve.
    serve->add_option("--web", web, "folder of the browser game (make web's build-web/site/) to serve beside the API")
        ->check(CLI::ExistingDirectory);

    // Operations on a store: run beside the servers (backup, admin) or with them stopped (restore).
    std::string opStore, backupTo, restoreFrom, adminWho;
    bool restoreForce = false;
    auto* backup = app.add_subcommand("backup", "write a backup of a store to a file (safe while servers run)");
    backup->add_option("--store", opStore, "sqlite:PATH, postgresql://... or \"env\" (PF_STORE)")->required();
    backup->add_option("--to", backupTo, "the backup file to write (must not exist)")->required();
    auto* restore = app.add_subcommand("restore", "put a backup into a store (stop its servers first)");
    restore->add_option("--from", restoreFrom, "the backup file")->required();
    restore->add_option("--store", opStore, "sqlite:PATH, postgresql://... or \"env\" (PF_STORE)")->required();
    restore->add_flag("--force", restoreForce, "replace a store that holds accounts or values");
    auto* admin = app.add_subcommand("admin", "find a player, end their sessions, remove a score, bar or unbar them");
    admin->add_option("--store", opStore, "sqlite:PATH, postgresql://... or \"env\" (PF_STORE)")->required();
    admin->require_subcommand(1);
    std::string adminAction;
    const std::pair<const char*, const char*> actions[] = {
        {"find-user", "show an account, by e-mail address or user id"},
        {"sign-out", "end every session of an account"},
        {"remove-score", "take an account's score off the board"},
        {"bar", "bar an account: it cannot sign in, its sessions end and it leaves the board"},
        {"unbar", "let a barred account sign in again"},
    };
    for (const auto& [name, help] : actions) {
        auto* sub = admin->add_subcommand(name, help);
        sub->add_option(std::string(name) == "find-user" ? "EMAIL|UID" : "UID", adminWho)->required();
        // adminAction is captured by reference and set while the command line is parsed, so Admin
        // finds the chosen name afterwards. The name is copied into n because a structured binding
        // cannot itself be captured in C++17, and the callback must not depend on the loop
        // variable.
        sub->callback([&adminAction, n = std::string(name)] { adminAction = n; });
    }

    // This macro returns from main on a bad command line and also after --help, so the code below
    // sees only a complete, valid set of options.
    CLI11_PARSE(app, argc, argv);
    if (backup->parsed()) return Backup(opStore, backupTo);
    if (restore->parsed()) return Restore(restoreFrom, opStore, restoreForce);
    if (admin->parsed()) return Admin(opStore, adminAction, adminWho);
    // From here on the command is serve; the three store operations have returned without looking
    // at any server option.
    options.outbox = outbox;
    options.webFolder = web;
    options.scores = scores == "open" ? cloud::ScoreMode::Open : cloud::ScoreMode::Verified;
    // Left alone when no path is given: an empty program makes the checks in Serve fall back to
    // DefaultProgram.
    if (!verifier.empty()) options.verifier.program = verifier;
    for (const std::string& text : oidcProviders) {
        std::string error;
        auto provider = cloud::oidc::ParseProviderFlag(text, error);
        if (!provider) {
            // The flag's text may name a secret file, never a secret: safe to show.
            std::fprintf(stderr, "pillfall-cloud: --oidc-provider %s: %s\n", text.c_str(), error.c_str());
            return 2;
        }
        // A provider is known by its name, so a second one with the same name is refused rather
        // than silently shadowing the first. Only those accepted so far are compared, which is
        // enough, as every later one is checked against them in turn.
        for (const auto& other : options.oidcProviders)
            if (other.name == provider->name) {
                std::fprintf(stderr, "pillfall-cloud: --oidc-provider %s is named twice\n", provider->name.c_str());
                return 2;
            }
        options.oidcProviders.push_back(std::move(*provider));
    }
    return Serve(args, options);
}
