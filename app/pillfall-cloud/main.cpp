// pillfall-cloud: accounts, the JSON-tree database and the scoreboard over HTTP.
//
//   pillfall-cloud serve --listen 127.0.0.1:8080 --store sqlite:cloud.sqlite
//   pillfall-cloud serve --listen 0.0.0.0:8080 --store postgresql://pillfall@db/pillfall
//   pillfall-cloud serve --listen 127.0.0.1:8080 --store sqlite:cloud.sqlite --web build-web   (and the browser game)
//
// Secrets never go on the command line (other users can read it): the SMTP
// password comes from PF_SMTP_PASSWORD, a PostgreSQL password from the URL in
// PF_STORE or from libpq's own PGPASSWORD / ~/.pgpass.
#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "cloud/http/CloudService.h"
#include "cloud/http/HttpServer.h"
#include "cloud/sql/OpenDatabase.h"
#include "cloud/sql/SqlError.h"

namespace {

struct ServeArgs {
    std::string listen = "127.0.0.1:8080";
    std::string store = "sqlite:pillfall-cloud.sqlite";
    size_t threads = 32;
    size_t poolSize = 32;
    bool accessLog = false;
    uint64_t argon2Ops = 0;
    size_t argon2MemKib = 0;
};

bool SplitHostPort(const std::string& listen, std::string& host, int& port) {
    auto colon = listen.rfind(':');
    if (colon == std::string::npos) return false;
    host = listen.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    try {
        port = std::stoi(listen.substr(colon + 1));
    } catch (...) {
        return false;
    }
    return port >= 0 && port <= 65535 && !host.empty();
}

int Serve(ServeArgs args, cloud::CloudOptions options) {
    std::string host;
    int port = 0;
    if (!SplitHostPort(args.listen, host, port)) {
        std::fprintf(stderr, "pillfall-cloud: --listen wants HOST:PORT, got %s\n", args.listen.c_str());
        return 2;
    }
    if (const char* env = std::getenv("PF_STORE"); env && args.store == "env") args.store = env;
    if (const char* pw = std::getenv("PF_SMTP_PASSWORD")) options.smtp.password = pw;
    if (args.argon2Ops) options.argon2OpsLimit = args.argon2Ops;
    if (args.argon2MemKib) options.argon2MemLimitBytes = args.argon2MemKib * 1024;

    // Signals are taken by one thread that stops the server; block them everywhere else.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::unique_ptr<cloud::SqlDatabase> db;
    try {
        db = cloud::OpenDatabase(args.store, args.poolSize);
    } catch (const cloud::SqlError& e) {
        std::fprintf(stderr, "pillfall-cloud: cannot open the store: %s\n", e.what());
        return 1;
    }
    std::string described = db->Describe();
    cloud::SystemClock clock;
    cloud::CloudService service(std::move(db), options, clock);
    cloud::HttpServer server(service, {args.threads, args.accessLog});
    int bound = server.Bind(host, port);
    if (bound < 0) {
        std::fprintf(stderr, "pillfall-cloud: cannot listen on %s\n", args.listen.c_str());
        return 1;
    }
    std::printf("pillfall-cloud listening on %s:%d, store %s\n", host.c_str(), bound, described.c_str());
    std::fflush(stdout);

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

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"pillfall-cloud: accounts, cloud saves and the scoreboard for Pillfall"};
    app.require_subcommand(1);
    ServeArgs args;
    cloud::CloudOptions options;
    std::string outbox = options.outbox.string();

    auto* serve = app.add_subcommand("serve", "serve the HTTP API");
    serve->add_option("--listen", args.listen, "HOST:PORT to listen on (port 0 picks one)")->capture_default_str();
    serve->add_option("--store", args.store,
                      "sqlite:PATH or postgresql://... (or \"env\" to read PF_STORE, for URLs with a password)")
        ->capture_default_str();
    serve->add_option("--threads", args.threads, "HTTP worker threads")->capture_default_str();
    serve->add_option("--pool", args.poolSize, "PostgreSQL connections per instance")->capture_default_str();
    serve->add_option("--outbox", outbox, "folder for password-reset mails when no relay is set")->capture_default_str();
    serve->add_option("--smtp-url", options.smtp.url, "SMTP relay, e.g. smtp://mail.example:587 (password: PF_SMTP_PASSWORD)");
    serve->add_option("--smtp-from", options.smtp.from, "sender address of mails")->capture_default_str();
    serve->add_option("--smtp-user", options.smtp.user, "SMTP user name");
    serve->add_option("--public-url", options.publicUrl, "address of this service as users reach it")->capture_default_str();
    serve->add_option("--argon2-ops", args.argon2Ops, "Argon2id passes (default 2)");
    serve->add_option("--argon2-mem-kib", args.argon2MemKib, "Argon2id memory in KiB (default 65536)");
    serve->add_option("--failures-per-account", options.failuresPerAccount, "failed sign-ins per account per window")
        ->capture_default_str();
    serve->add_option("--failures-per-address", options.failuresPerAddress, "failed sign-ins per client address per window")
        ->capture_default_str();
    serve->add_flag("--access-log", args.accessLog, "log method, path and status of each request");
    std::string web;
    serve->add_option("--web", web, "folder of the browser game (make web's build-web/) to serve beside the API")
        ->check(CLI::ExistingDirectory);

    CLI11_PARSE(app, argc, argv);
    options.outbox = outbox;
    options.webFolder = web;
    return Serve(args, options);
}
