#pragma once
// A throw-away PostgreSQL cluster on loopback for the tests: initdb, pg_ctl
// start on a free port, stop. As root it runs the server as the "postgres"
// user (the server refuses to run as root). The connection URL is written to
// DIR/url so every test process of a run shares one cluster.
#include <filesystem>
#include <optional>
#include <string>

namespace cloudtest {

class PgCluster {
public:
    // Where the server binaries are, or nullopt when PostgreSQL is not installed.
    static std::optional<std::filesystem::path> BinDir();

    // Creates and starts a cluster in `dir`; returns its URL (database "postgres")
    // or nullopt with `error` set.
    static std::optional<std::string> Start(const std::filesystem::path& dir, std::string& error);
    static void Stop(const std::filesystem::path& dir);
    // Stops the server in `dir` (fast: sessions are ended) and starts it
    // again on the same port and options.
    static bool Restart(const std::filesystem::path& dir, std::string& error);
    // A hot standby of the cluster in `primaryDir`, cloned with
    // pg_basebackup -R into `dir` and started on a port of its own, streaming
    // from the primary; returns its URL (database "postgres").
    static std::optional<std::string> StartReplica(const std::filesystem::path& primaryDir,
                                                   const std::filesystem::path& dir, std::string& error);

    // URL of the cluster started in `dir`, if one is running.
    static std::optional<std::string> UrlOf(const std::filesystem::path& dir);
};

// A new, empty database on the shared test cluster: the cluster named by
// PF_TEST_PG_DIR (set by CTest), or one this process starts and stops itself.
// nullopt when PostgreSQL is not installed (`why` says so).
std::optional<std::string> FreshPostgresDatabase(std::string& why);

}  // namespace cloudtest
