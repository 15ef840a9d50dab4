#include "cloud/sql/Schema.h"

#include <algorithm>
#include <chrono>

#include "cloud/sql/PostgresConnection.h"
#include "cloud/sql/SchemaTooNew.h"
#include "cloud/sql/SqliteConnection.h"
#include "cloud/sql/Transaction.h"

namespace cloud {
namespace {

// One row per migration a store has run. Older builds never made it: a store
// without it is at version 0.
constexpr const char* kVersionTable =
    "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, what TEXT NOT NULL, "
    "applied_at BIGINT NOT NULL)";

// The key older builds took for their schema statements, so an old and a new
// build starting on one database still go one at a time.
constexpr int64_t kSchemaLockKey = 6100;

int CurrentVersion(SqlConnection& conn) {
    auto rows = conn.Query("SELECT COALESCE(MAX(version), 0) FROM schema_version", {});
    return rows.empty() ? 0 : static_cast<int>(rows[0].Int(0));
}

void RunScript(SqlConnection& conn, Dialect dialect, const std::string& sql) {
    if (dialect == Dialect::Sqlite)
        static_cast<SqliteConnection&>(conn).ExecScript(sql);
    else
        static_cast<PostgresConnection&>(conn).ExecScript(sql);
}

int64_t WallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs what the store lacks. On PostgreSQL the caller holds the schema lock;
// on SQLite each step's write transaction is the lock, and the version is read
// again inside it, so a second process that got there first is no harm.
SchemaReport Run(SqlConnection& conn, Dialect dialect, const std::vector<Migration>& list) {
    {
        Transaction tx(conn, TxKind::Write);
        RunScript(conn, dialect, kVersionTable);
        tx.Commit();
    }
    const int newest = list.empty() ? 0 : list.back().version;
    SchemaReport report;
    report.from = report.to = CurrentVersion(conn);
    if (report.from > newest) throw SchemaTooNew(report.from, newest);
    for (const Migration& m : list) {
        if (m.version <= report.to) continue;
        Transaction tx(conn, TxKind::Write);
        const int now = CurrentVersion(conn);
        if (now > newest) throw SchemaTooNew(now, newest);
        if (m.version <= now) {
            report.to = now;
            continue;
        }
        RunScript(conn, dialect, dialect == Dialect::Sqlite ? m.sqlite : m.postgres);
        if (m.also) m.also(conn, dialect);
        conn.Exec("INSERT INTO schema_version(version, what, applied_at) VALUES (?, ?, ?)",
                  {int64_t{m.version}, std::string(m.what), WallMs()});
        tx.Commit();
        report.to = m.version;
    }
    return report;
}

}  // namespace

int SchemaVersion(SqlConnection& conn) {
    try {
        return CurrentVersion(conn);
    } catch (const SqlError&) {
        return 0;  // no version table: a store from before versions
    }
}

SchemaReport ApplySchema(SqlDatabase& db, const std::vector<Migration>& migrations) {
    std::vector<Migration> list = migrations;
    std::sort(list.begin(), list.end(), [](const Migration& a, const Migration& b) { return a.version < b.version; });
    auto lease = db.Acquire();
    if (db.dialect() == Dialect::Sqlite) return Run(*lease, Dialect::Sqlite, list);
    // A session lock, not a transaction's: it spans every step, and instances
    // starting together wait here until the first has brought the store up.
    lease->Query("SELECT pg_advisory_lock(?::bigint)", {kSchemaLockKey});
    try {
        auto report = Run(*lease, Dialect::Postgres, list);
        lease->Query("SELECT pg_advisory_unlock(?::bigint)", {kSchemaLockKey});
        return report;
    } catch (...) {
        try {
            lease->Query("SELECT pg_advisory_unlock(?::bigint)", {kSchemaLockKey});
        } catch (...) {
            // A dead connection holds no lock.
        }
        throw;
    }
}

}  // namespace cloud
