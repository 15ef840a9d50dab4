/*
 * Gives tests a real PostgreSQL server by running its command-line tools as child processes, and
 * creates a new database in it per request. A cluster is one directory: data/ holds the database,
 * url its address, server.log the tools' output and postgres.log the server's.
 * FreshPostgresDatabase takes its address from the directory the environment names, or starts a
 * cluster for this process, then creates the database through libpq. Start and StartReplica both
 * end in StartOnAFreePort, which writes url; StartReplica reads the primary's url, so the primary
 * has to be started first. Failed tools are reported through return values and a message.
 */
#include "support/PgCluster.h"

#include <fcntl.h>
#include <grp.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <random>
#include <vector>

namespace cloudtest {
namespace fs = std::filesystem;
namespace {

// Binding to port 0 makes the kernel choose an unused port, which getsockname reads back. Nothing
// holds the port after the close, so the caller must be ready to find it taken.
int FreePort() {
    int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(s);
    return ntohs(addr.sin_port);
}

// Runs a program to completion, as `user` when we are root; output to `log`.
int Run(const std::vector<std::string>& argv, const fs::path& log, const passwd* user) {
    // Returns the program's exit code, or -1 when a signal ended it. The child exits with 126 if
    // it cannot switch user and 127 if the program cannot be executed, so callers need only
    // compare with 0.
    pid_t pid = ::fork();
    if (pid == 0) {
        // Opened before the switch of user, with the caller's rights. Appending keeps the output
        // of tools run earlier on the same directory.
        int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) ::dup2(devnull, 0);
        // The groups have to change while the child is still root, because setuid gives up the
        // right to change them. If a step fails the child exits rather than run the program as
        // root.
        if (user) {
            if (::initgroups(user->pw_name, user->pw_gid) != 0 || ::setgid(user->pw_gid) != 0 ||
                ::setuid(user->pw_uid) != 0)
                ::_exit(126);
        }
        // execv wants a null-terminated pointer array and does not search PATH, so argv[0] must be
        // a full path.
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Null means that Run keeps the current user: either we are not root, or neither account exists.
const passwd* ServerUser() {
    if (::geteuid() != 0) return nullptr;
    const passwd* pw = ::getpwnam("postgres");
    if (!pw) pw = ::getpwnam("nobody");
    return pw;
}

// True just for a statement that returns no rows; a SELECT would yield PGRES_TUPLES_OK and count
// as failed. PQfinish is due even when the connection failed, since libpq allocates the object
// anyway.
bool Exec(const std::string& url, const std::string& sql) {
    PGconn* c = PQconnectdb(url.c_str());
    bool ok = PQstatus(c) == CONNECTION_OK;
    if (ok) {
        PGresult* r = PQexec(c, sql.c_str());
        ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
    }
    PQfinish(c);
    return ok;
}

// The cluster a test process starts for itself when CTest gave it none;
// stopped when the process ends.
class OwnCluster {
public:
    // The first call starts the cluster while concurrent callers wait on the mutex. Its outcome is
    // kept, so after a failure later calls repeat the same error without trying again.
    std::optional<std::string> Url(std::string& why) {
        std::lock_guard lock(mutex_);
        if (!tried_) {
            tried_ = true;
            dir_ = fs::temp_directory_path() / ("pf-pg-" + std::to_string(::getpid()));
            url_ = PgCluster::Start(dir_, error_);
        }
        if (!url_) why = error_;
        return url_;
    }
    // The server must stop before its directory goes. The directory is removed after a failed
    // start too, and the error_code overload keeps remove_all from throwing out of the destructor.
    ~OwnCluster() {
        if (url_) PgCluster::Stop(dir_);
        std::error_code ec;
        if (tried_) fs::remove_all(dir_, ec);
    }

private:
    std::mutex mutex_;
    bool tried_ = false;
    fs::path dir_;
    std::optional<std::string> url_;
    std::string error_;
};

// Starts the cluster in DIR/data on a free port (tried a few times: another
// process may take the port first) and notes its address in DIR/url.
std::optional<std::string> StartOnAFreePort(const fs::path& bin, const fs::path& dir, const fs::path& log,
                                            const passwd* user, const std::string& settings) {
    for (int attempt = 0; attempt < 5; ++attempt) {
        int port = FreePort();
        // -k puts the Unix socket in the cluster's own directory instead of a system one.
        // fsync=off gives up crash durability for speed, which throw-away data can afford.
        std::string opts = "-p " + std::to_string(port) + " -k " + dir.string() +
                           " -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=300 -c shared_buffers=64MB" +
                           settings;
        // With -w, pg_ctl returns once the server is ready or 60 seconds have passed, so exit code
        // 0 means the URL can be used.
        if (Run({(bin / "pg_ctl").string(), "-D", (dir / "data").string(), "-l", (dir / "postgres.log").string(), "-o",
                 opts, "-w", "-t", "60", "start"},
                log, user) == 0) {
            std::string url = "postgresql://pillfall@127.0.0.1:" + std::to_string(port) + "/postgres";
            std::ofstream(dir / "url") << url;
            return url;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> PgCluster::BinDir() {
    // The newest version wins: with 16 and 14 installed, 16 is used.
    for (const char* v : {"17", "16", "15", "14", "13"}) {
        fs::path dir = fs::path("/usr/lib/postgresql") / v / "bin";
        if (fs::exists(dir / "initdb") && fs::exists(dir / "pg_ctl")) return dir;
    }
    return std::nullopt;
}

std::optional<std::string> PgCluster::Start(const fs::path& dir, std::string& error) {
    auto bin = BinDir();
    if (!bin) {
        error = "PostgreSQL server binaries not found under /usr/lib/postgresql";
        return std::nullopt;
    }
    std::error_code ec;
    // Whatever an earlier run left in the directory is deleted, because initdb refuses a data
    // directory that is not empty.
    fs::remove_all(dir, ec);
    fs::create_directories(dir / "data", ec);
    const passwd* user = ServerUser();
    // The server insists on owning its data directory, and it also creates its socket and log in
    // the parent.
    if (user) {
        ::chown(dir.c_str(), user->pw_uid, user->pw_gid);
        ::chown((dir / "data").c_str(), user->pw_uid, user->pw_gid);
    }
    fs::path log = dir / "server.log";
    if (Run({(*bin / "initdb").string(), "-D", (dir / "data").string(), "-U", "pillfall", "--auth=trust",
             "--encoding=UTF8", "--locale=C", "--no-sync"},
            log, user) != 0) {
        error = "initdb failed, see " + log.string();
        return std::nullopt;
    }
    if (auto url = StartOnAFreePort(*bin, dir, log, user, " -c synchronous_commit=off -c full_page_writes=off"))
        return url;
    error = "pg_ctl start failed, see " + log.string();
    return std::nullopt;
}

bool PgCluster::Restart(const fs::path& dir, std::string& error) {
    auto bin = BinDir();
    if (!bin || !fs::exists(dir / "data")) {
        error = "no cluster in " + dir.string();
        return false;
    }
    // Without -o, pg_ctl restarts with the options of the last start.
    if (Run({(*bin / "pg_ctl").string(), "-D", (dir / "data").string(), "-l", (dir / "postgres.log").string(), "-m",
             "fast", "-w", "-t", "60", "restart"},
            dir / "server.log", ServerUser()) != 0) {
        error = "pg_ctl restart failed, see " + (dir / "server.log").string();
        return false;
    }
    return true;
}

std::optional<std::string> PgCluster::StartReplica(const fs::path& primaryDir, const fs::path& dir,
                                                   std::string& error) {
    auto bin = BinDir();
    auto primary = UrlOf(primaryDir);
    if (!bin || !primary) {
        error = "no primary cluster in " + primaryDir.string();
        return std::nullopt;
    }
    // postgresql://pillfall@127.0.0.1:PORT/postgres
    auto colon = primary->rfind(':');
    // The last colon stands before the port, so a URL ending in ":40123/postgres" gives "40123".
    std::string primaryPort = primary->substr(colon + 1, primary->find('/', colon) - colon - 1);
    std::error_code ec;
    fs::remove_all(dir, ec);
    // Unlike in Start, data/ is left for pg_basebackup to create.
    fs::create_directories(dir, ec);
    const passwd* user = ServerUser();
    if (user) ::chown(dir.c_str(), user->pw_uid, user->pw_gid);
    fs::path log = dir / "server.log";
    if (Run({(*bin / "pg_basebackup").string(), "-h", "127.0.0.1", "-p", primaryPort, "-U", "pillfall", "-D",
             (dir / "data").string(), "-R", "-X", "stream", "--no-sync"},
            log, user) != 0) {
        error = "pg_basebackup failed, see " + log.string();
        return std::nullopt;
    }
    // The short retry interval lets the replica reconnect soon after losing the primary.
    if (auto url = StartOnAFreePort(*bin, dir, log, user, " -c hot_standby=on -c wal_retrieve_retry_interval=200ms"))
        return url;
    error = "the replica did not start, see " + (dir / "postgres.log").string();
    return std::nullopt;
}

void PgCluster::Stop(const fs::path& dir) {
    auto bin = BinDir();
    if (!bin || !fs::exists(dir / "data")) return;
    // An immediate stop skips the shutdown checkpoint, so the data would need crash recovery at a
    // next start.
    Run({(*bin / "pg_ctl").string(), "-D", (dir / "data").string(), "-m", "immediate", "-w", "stop"},
        dir / "server.log", ServerUser());
}

std::optional<std::string> PgCluster::UrlOf(const fs::path& dir) {
    std::ifstream in(dir / "url");
    std::string url;
    if (!std::getline(in, url) || url.empty()) return std::nullopt;
    return url;
}

std::optional<std::string> FreshPostgresDatabase(std::string& why) {
    std::optional<std::string> base;
    if (const char* dir = std::getenv("PF_TEST_PG_DIR")) {
        base = PgCluster::UrlOf(dir);
        if (!base) {
            why = PgCluster::BinDir() ? "the test cluster in PF_TEST_PG_DIR did not start; see its server.log"
                                      : "PostgreSQL server binaries not found under /usr/lib/postgresql";
            return std::nullopt;
        }
    } else {
        // Built on first use and destroyed at process exit, which stops the server.
        static OwnCluster own;
        base = own.Url(why);
        if (!base) return std::nullopt;
    }
    static std::atomic<int> counter{0};
    std::random_device rd;
    // The process id separates test processes sharing a cluster, the counter separates calls, and
    // the random part helps when an id is reused, as in t4711_0_58213. Lower-case letters, digits
    // and underscores need no quoting in SQL.
    std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "_" + std::to_string(rd() % 100000);
    if (!Exec(*base, "CREATE DATABASE " + name)) {
        why = "cannot create a test database on " + *base;
        return std::nullopt;
    }
    // Swaps the database name after the last slash and keeps the rest of the URL.
    auto slash = base->rfind('/');
    return base->substr(0, slash + 1) + name;
}

}  // namespace cloudtest
