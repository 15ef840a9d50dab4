/*
 * Saves a whole store to one file and puts such a file back, for SQLite through its online backup
 * API and for PostgreSQL by running pg_dump and pg_restore as child processes. Backup and Restore
 * choose the branch from the store's URL. A backup grows in a .partial file that is renamed once
 * it is complete. A restore checks the file's kind, contents and schema version, and whether the
 * target holds records, before it replaces anything; then it opens the store and reports any
 * change of schema version. An SqlError on either path leaves as a BackupError.
 */
#include "cloud/ops/StoreBackup.h"

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <vector>

#include "cloud/sql/Migrations.h"
#include "cloud/sql/OpenDatabase.h"
#include "cloud/sql/PostgresConnection.h"
#include "cloud/sql/PostgresDatabase.h"
#include "cloud/sql/Schema.h"
#include "cloud/sql/SqlError.h"

namespace cloud {
namespace {

namespace fs = std::filesystem;

// Whatever fails this test goes to SqlitePath, which refuses all but sqlite: stores.
bool IsPostgres(const std::string& store) {
    return store.rfind("postgresql://", 0) == 0 || store.rfind("postgres://", 0) == 0;
}

fs::path SqlitePath(const std::string& store) {
    // The prefix is 7 characters long, so "sqlite:" with no path after it is refused as well.
    if (store.rfind("sqlite:", 0) != 0 || store.size() <= 7)
        throw BackupError("unknown store (use sqlite:PATH or postgresql://...)");
    return store.substr(7);
}

// Takes the last migration as the newest, so the list must stay in ascending order.
int NewestVersion() { return Migrations().empty() ? 0 : Migrations().back().version; }

// What kind of backup a file is, from its first bytes.
enum class FileKind { Sqlite, PgDump, Other };
FileKind KindOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::array<char, 16> head{};
    in.read(head.data(), head.size());
    // Only the bytes really read are compared, so a short or unreadable file falls through to
    // Other.
    const std::string got(head.data(), static_cast<size_t>(in.gcount()));
    // The length is given because the header's 16th byte is a NUL, which a plain C string would
    // lose.
    if (got == std::string("SQLite format 3\0", 16)) return FileKind::Sqlite;
    if (got.rfind("PGDMP", 0) == 0) return FileKind::PgDump;
    return FileKind::Other;
}

// ---- SQLite ----

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

SqliteHandle OpenSqlite(const fs::path& file, int flags) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    // Wrapped before the result is tested: SQLite usually hands out a handle even when opening
    // fails, and it must be closed too. The message below is read while the handle is still open.
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) throw BackupError("cannot open " + file.string() + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory"));
    sqlite3_busy_timeout(raw, 10'000);
    return db;
}

// The first column of the first row of `sql` as an integer; nullopt when the
// statement fails (a table that is not there) or gives no row.
std::optional<int64_t> SqliteInt(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    // A failed prepare leaves no statement to finalize. Callers rely on the nullopt to tell
    // whether a table exists at all.
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return std::nullopt;
    std::optional<int64_t> v;
    if (sqlite3_step(stmt) == SQLITE_ROW) v = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    return v;
}

// Gives the first column of the first row, or SQLite's error message when there is none. The
// integrity check compares the result with "ok", so a query that fails is reported with its reason
// like any other damage.
std::string SqliteText(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string v;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) return sqlite3_errmsg(db);
    if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
        v = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    else
        v = sqlite3_errmsg(db);
    sqlite3_finalize(stmt);
    return v;
}

// Copies all of `from` into `to` in one step: one read transaction on the
// source (a consistent picture while others write) and one write on the target.
void CopyAll(sqlite3* from, sqlite3* to, const std::string& what) {
    sqlite3_backup* b = sqlite3_backup_init(to, "main", from, "main");
    // A failed init leaves its error on the target's connection, not on the source's.
    if (!b) throw BackupError(what + ": " + sqlite3_errmsg(to));
    int rc = sqlite3_backup_step(b, -1);
    // Up to 100 more tries with 100 ms between them add about 10 seconds of sleep to whatever the
    // busy timeout waits. Any other error ends the loop at once.
    for (int tries = 0; (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && tries < 100; ++tries) {
        sqlite3_sleep(100);
        rc = sqlite3_backup_step(b, -1);
    }
    // Finishing comes before the test so that the backup object is released on failure too; an
    // incomplete copy is then rolled back on the target. `rc` still holds the last step's result.
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) throw BackupError(what + ": " + sqlite3_errstr(rc));
}

// Rows of accounts and values a store holds (0 for a new or missing one).
int64_t SqliteRecords(sqlite3* db) {
    // If either table is missing the whole statement fails, and the store counts as empty.
    return SqliteInt(db, "SELECT (SELECT COUNT(*) FROM accounts) + (SELECT COUNT(*) FROM nodes)").value_or(0);
}

std::string BackupSqlite(const fs::path& file, const fs::path& partial) {
    if (!fs::exists(file)) throw BackupError("no store at " + file.string());
    auto src = OpenSqlite(file, SQLITE_OPEN_READONLY);
    // Used as a probe: a count of 0 passes, and only a missing or unreadable table is refused.
    if (!SqliteInt(src.get(), "SELECT COUNT(*) FROM accounts"))
        throw BackupError(file.string() + " is not a pillfall-cloud store");
    {
        // The inner scope closes the target before the copy is opened again for reading.
        auto dst = OpenSqlite(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        CopyAll(src.get(), dst.get(), "backup of " + file.string());
        // One file, whatever mode the store runs in.
        sqlite3_exec(dst.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    }
    // The counts are read from the finished copy, so the report tells what was saved even if the
    // store has changed since.
    auto check = OpenSqlite(partial, SQLITE_OPEN_READONLY);
    const auto accounts = SqliteInt(check.get(), "SELECT COUNT(*) FROM accounts").value_or(0);
    const auto values = SqliteInt(check.get(), "SELECT COUNT(*) FROM nodes").value_or(0);
    const auto version = SqliteInt(check.get(), "SELECT COALESCE(MAX(version), 0) FROM schema_version").value_or(0);
    return std::to_string(accounts) + " accounts, " + std::to_string(values) + " values, schema version " +
           std::to_string(version);
}

std::string RestoreSqlite(const fs::path& from, const fs::path& file, bool force) {
    if (KindOf(from) != FileKind::Sqlite)
        throw BackupError(from.string() + " is not a SQLite backup" +
                          (KindOf(from) == FileKind::PgDump ? " (it is a PostgreSQL one: restore it to a postgresql:// store)" : ""));
    // The checks on the backup all come before the target is opened, so a file that is refused
    // leaves the target alone.
    auto src = OpenSqlite(from, SQLITE_OPEN_READONLY);
    const std::string check = SqliteText(src.get(), "PRAGMA quick_check");
    if (check != "ok") throw BackupError(from.string() + " is damaged: " + check);
    if (!SqliteInt(src.get(), "SELECT COUNT(*) FROM accounts"))
        throw BackupError(from.string() + " is not a backup of a pillfall-cloud store");
    const int64_t version = SqliteInt(src.get(), "SELECT COALESCE(MAX(version), 0) FROM schema_version").value_or(0);
    // An older version is let through, as Restore opens the store afterwards and reports the step
    // up.
    if (version > NewestVersion())
        throw BackupError(from.string() + " is at schema version " + std::to_string(version) + ", newer than this build's " +
                          std::to_string(NewestVersion()) + ": restore it with a newer pillfall-cloud");
    {
        auto dst = OpenSqlite(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // A target that was just created has no tables, counts as 0 and needs no `force`.
        const int64_t held = SqliteRecords(dst.get());
        if (held > 0 && !force)
            throw BackupError("the store at " + file.string() + " is not empty (" + std::to_string(held) +
                              " accounts and values): --force replaces it");
        CopyAll(src.get(), dst.get(), "restore into " + file.string());
    }
    return "restored " + from.string() + " (schema version " + std::to_string(version) + ")";
}

// ---- PostgreSQL ----

// The URL without its password, and the password (empty when it has none).
std::pair<std::string, std::string> SplitPassword(const std::string& url) {
    auto scheme = url.find("://");
    if (scheme == std::string::npos) return {url, ""};
    auto at = url.find('@', scheme + 3);
    if (at == std::string::npos) return {url, ""};
    auto colon = url.find(':', scheme + 3);
    if (colon == std::string::npos || colon > at) return {url, ""};
    return {url.substr(0, colon) + url.substr(at), url.substr(colon + 1, at - colon - 1)};
}

// "%41" -> "A": a password in a URL may be percent-encoded.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Both digits must be there: "%4" at the end, or "%zz", is copied as it stands.
        const bool escape = s[i] == '%' && i + 2 < s.size() &&
                            std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                            std::isxdigit(static_cast<unsigned char>(s[i + 2]));
        if (escape) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The pg_dump or pg_restore that matches the server: its major version's
// when installed beside it (Debian's layout), else the one on PATH.
std::string PgTool(const char* name, int serverMajor) {
    // For server 16 and pg_dump this is /usr/lib/postgresql/16/bin/pg_dump. The match matters
    // because pg_dump refuses a server of a newer major version than its own. A bare name is
    // looked up on PATH by execvp.
    const fs::path beside = fs::path("/usr/lib/postgresql") / std::to_string(serverMajor) / "bin" / name;
    std::error_code ec;
    if (fs::exists(beside, ec)) return beside.string();
    return name;
}

// Runs `argv` (no shell) with PGPASSWORD set when given; its standard output
// goes to `out` when given. Returns the exit status, or throws when the
// program cannot start.
int Run(const std::vector<std::string>& argv, const std::string& password, std::string* out) {
    int pipeFds[2] = {-1, -1};
    if (out && ::pipe(pipeFds) != 0) throw BackupError(std::string("pipe: ") + std::strerror(errno));
    // The pointers lead into `argv`'s own strings, so `argv` must outlive the exec; execvp needs
    // the null at the end.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw BackupError(std::string("fork: ") + std::strerror(errno));
    if (pid == 0) {
        if (out) {
            ::dup2(pipeFds[1], 1);
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        // Set in the child only, so the password enters neither this process's environment nor the
        // argument list, which process listings show.
        if (!password.empty()) ::setenv("PGPASSWORD", password.c_str(), 1);
        ::execvp(args[0], args.data());
        // Reached only when execvp failed. The parent sees this as exit status 127. _exit skips
        // the parent's exit handlers and buffered output, which the fork copied.
        const std::string msg = "pillfall-cloud: cannot run " + argv[0] + ": " + std::strerror(errno) + "\n";
        (void)!::write(2, msg.data(), msg.size());
        ::_exit(127);
    }
    // The parent must close its write end, or the read would not reach end of file. Output is
    // drained before the wait, because a child with more to write than the pipe holds would block
    // and not exit.
    if (out) {
        ::close(pipeFds[1]);
        char buf[65536];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) out->append(buf, static_cast<size_t>(n));
        ::close(pipeFds[0]);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by signal 9 gives 137, the way a shell reports it, so death by a signal is
    // nonzero too.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

int ServerMajor(SqlConnection& conn) {
    auto rows = conn.Query("SELECT current_setting('server_version_num')::int", {});
    // The server reports its version as one number: 160003 / 10000 is 16.
    return rows.empty() ? 0 : static_cast<int>(rows[0].Int(0) / 10000);
}

int64_t PgRecords(SqlConnection& conn) {
    // The tables are looked for first because counting rows in a missing one would be an SQL
    // error. Unless both are there the store counts as empty.
    auto t = conn.Query("SELECT COUNT(*) FROM pg_tables WHERE schemaname = current_schema() AND tablename IN ('accounts', 'nodes')", {});
    if (t.empty() || t[0].Int(0) < 2) return 0;
    auto rows = conn.Query("SELECT (SELECT COUNT(*) FROM accounts) + (SELECT COUNT(*) FROM nodes)", {});
    return rows.empty() ? 0 : rows[0].Int(0);
}

std::string BackupPostgres(const std::string& url, const fs::path& partial) {
    PostgresDatabase db(url, 1);
    int major = 0;
    {
        auto conn = db.Acquire();
        major = ServerMajor(*conn);
        // A store with a schema but no records yet may still be backed up; only one with neither
        // is refused.
        if (SchemaVersion(*conn) == 0 && PgRecords(*conn) == 0)
            throw BackupError("the store at " + RedactUrlPassword(url) + " holds no pillfall-cloud data");
    }
    // The URL without its password goes on the command line; the password travels through the
    // environment, decoded, since PGPASSWORD is taken literally.
    const auto [bare, password] = SplitPassword(url);
    const int rc = Run({PgTool("pg_dump", major), "--format=custom", "--no-owner", "--no-privileges",
                        "--file=" + partial.string(), "--dbname=" + bare},
                       Unescape(password), nullptr);
    if (rc != 0) throw BackupError("pg_dump failed (exit " + std::to_string(rc) + ")");
    return "pg_dump of " + RedactUrlPassword(url);
}

// The highest schema version a dump holds (0 when it has no version table),
// read from the dump's own data of that table.
int64_t DumpVersion(const std::string& restoreTool, const fs::path& from) {
    std::string text;
    // With no --dbname pg_restore connects nowhere and writes SQL to standard output, so no
    // password is needed.
    const int rc = Run({restoreTool, "--data-only", "--table=schema_version", "--file=-", from.string()}, "", &text);
    if (rc != 0) throw BackupError(from.string() + " cannot be read by pg_restore (exit " + std::to_string(rc) + ")");
    int64_t version = 0;
    bool inData = false;
    size_t pos = 0;
    while (pos < text.size()) {
        // A last line without a newline ends at the end of the text, and `pos` then passes it and
        // ends the loop.
        const size_t end = std::min(text.find('\n', pos), text.size());
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // The rows stand between a "COPY ... schema_version" line and a line holding only "\.".
        // From a row "3<tab>..." the text before the tab is parsed, giving 3, and the highest one
        // wins.
        if (line.rfind("COPY ", 0) == 0 && line.find("schema_version") != std::string::npos) {
            inData = true;
        } else if (inData && line == "\\.") {
            inData = false;
        } else if (inData) {
            try {
                version = std::max<int64_t>(version, std::stoll(line.substr(0, line.find('\t'))));
            } catch (...) {
                throw BackupError(from.string() + " holds a damaged schema version row");
            }
        }
    }
    return version;
}

std::string RestorePostgres(const fs::path& from, const std::string& url, bool force) {
    if (KindOf(from) != FileKind::PgDump)
        throw BackupError(from.string() + " is not a PostgreSQL backup" +
                          (KindOf(from) == FileKind::Sqlite ? " (it is a SQLite one: restore it to a sqlite: store)" : ""));
    PostgresDatabase db(url, 1);
    auto conn = db.Acquire();
    const int major = ServerMajor(*conn);
    const std::string restore = PgTool("pg_restore", major);
    // The whole table of contents must read before anything is dropped.
    std::string list;
    // Listing makes pg_restore read the archive's contents without touching the database. The
    // accounts table must be listed under schema public.
    if (Run({restore, "--list", from.string()}, "", &list) != 0 || list.find("TABLE public accounts") == std::string::npos)
        throw BackupError(from.string() + " is not a whole backup of a pillfall-cloud store");
    const int64_t version = DumpVersion(restore, from);
    if (version > NewestVersion())
        throw BackupError(from.string() + " is at schema version " + std::to_string(version) + ", newer than this build's " +
                          std::to_string(NewestVersion()) + ": restore it with a newer pillfall-cloud");
    const int64_t held = PgRecords(*conn);
    if (held > 0 && !force)
        throw BackupError("the store at " + RedactUrlPassword(url) + " is not empty (" + std::to_string(held) +
                          " accounts and values): --force replaces it");
    // The database is the service's own: every table in it goes, so none of
    // a newer schema's is left beside the backup's older one.
    {
        auto tables = conn->Query("SELECT tablename FROM pg_tables WHERE schemaname = current_schema()", {});
        std::string drop = "BEGIN;";
        for (const auto& t : tables) {
            std::string name;
            // A quote inside a quoted identifier is doubled: a"b becomes "a""b".
            for (char c : t.Text(0)) name += c == '"' ? std::string("\"\"") : std::string(1, c);
            drop += "DROP TABLE IF EXISTS \"" + name + "\" CASCADE;";
        }
        drop += "COMMIT;";
        // The script carries its own BEGIN and COMMIT, so the tables go together or not at all.
        // The cast holds because `conn` came from a PostgresDatabase.
        static_cast<PostgresConnection&>(*conn).ExecScript(drop);
    }
    const auto [bare, password] = SplitPassword(url);
    // A failed restore rolls back as one transaction, but the drop above is already committed,
    // which is why the message says the store is left empty.
    const int rc = Run({restore, "--no-owner", "--no-privileges", "--single-transaction", "--exit-on-error",
                        "--dbname=" + bare, from.string()},
                       Unescape(password), nullptr);
    if (rc != 0) throw BackupError("pg_restore failed (exit " + std::to_string(rc) + "); the store is left empty");
    return "restored " + from.string() + " (schema version " + std::to_string(version) + ")";
}

}  // namespace

std::string StoreBackup::Backup(const std::string& store, const fs::path& to) {
    std::error_code ec;
    if (fs::exists(to, ec)) throw BackupError(to.string() + " exists already: name a new file");
    // "a.db" is built as "a.db.partial" in the same directory, so the rename stays within one file
    // system. What an interrupted run left there is removed first.
    const fs::path partial = to.string() + ".partial";
    fs::remove(partial, ec);
    try {
        std::string line = IsPostgres(store) ? BackupPostgres(store, partial) : BackupSqlite(SqlitePath(store), partial);
        fs::rename(partial, to);
        return "backup " + to.string() + ": " + line;
    } catch (const SqlError& e) {
        // The error code overload keeps a failed removal from hiding the error being reported.
        fs::remove(partial, ec);
        throw BackupError(e.what());
    } catch (...) {
        fs::remove(partial, ec);
        throw;
    }
}

std::string StoreBackup::Restore(const fs::path& from, const std::string& store, bool force) {
    std::error_code ec;
    if (!fs::is_regular_file(from, ec)) throw BackupError("no backup file at " + from.string());
    try {
        std::string line = IsPostgres(store) ? RestorePostgres(from, store, force) : RestoreSqlite(from, SqlitePath(store), force);
        SchemaReport report;
        // Runs once the restore has closed its own connections. The database it returns is dropped
        // at once; only the report is used here.
        OpenDatabase(store, 1, &report);
        if (report.to != report.from)
            line += ", schema brought from version " + std::to_string(report.from) + " to " + std::to_string(report.to);
        return line;
    } catch (const SqlError& e) {
        throw BackupError(e.what());
    }
}

}  // namespace cloud
