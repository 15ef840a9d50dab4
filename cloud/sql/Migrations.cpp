#include "cloud/sql/Migrations.h"

#include <string>

namespace cloud {
namespace {

// 1: the schema as it stood when stores began to record their version. Every
// statement is written to run on a store any earlier build made (its tables
// may be there already, with or without the columns added over time), so
// such a store is brought up to date by it like an empty one.
// One row per leaf of the JSON tree, keyed by its path ("users/UID/save").
// Byte order on paths is what makes a subtree one range scan, hence COLLATE "C".
// sb_log.txid (PostgreSQL) is the writer's transaction: entries can commit out
// of sequence order there, and the scoreboard's replay uses it to find the
// ones that may still appear.
constexpr const char* kBaseSqlite = R"SQL(
CREATE TABLE IF NOT EXISTS nodes (path TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS accounts (
    uid TEXT PRIMARY KEY, email TEXT, email_key TEXT UNIQUE, password_hash TEXT,
    display_name TEXT NOT NULL DEFAULT '', provider TEXT NOT NULL,
    provider_subject TEXT UNIQUE, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS tokens (
    hash TEXT PRIMARY KEY, uid TEXT NOT NULL, kind INTEGER NOT NULL,
    expires_at INTEGER NOT NULL, auth_time INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_uid ON tokens(uid);
CREATE TABLE IF NOT EXISTS rate_limits (key TEXT PRIMARY KEY, window_start INTEGER NOT NULL, failures INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS attempts (
    key TEXT PRIMARY KEY, window_start INTEGER NOT NULL, hits INTEGER NOT NULL, not_before INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS reset_codes (hash TEXT PRIMARY KEY, uid TEXT NOT NULL, expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS email_codes (
    hash TEXT PRIMARY KEY, uid TEXT NOT NULL, purpose TEXT NOT NULL, email TEXT, verified INTEGER NOT NULL,
    expires_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS email_codes_uid ON email_codes(uid);
CREATE TABLE IF NOT EXISTS store_probe (id INTEGER PRIMARY KEY, filler TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS social_tokens (
    hash TEXT PRIMARY KEY, account TEXT NOT NULL, display_name TEXT NOT NULL, expires_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sb_index (uid TEXT PRIMARY KEY, cls INTEGER NOT NULL, num REAL NOT NULL, str TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS sb_log (seq INTEGER PRIMARY KEY AUTOINCREMENT, uid TEXT);
CREATE TABLE IF NOT EXISTS sb_meta (id INTEGER PRIMARY KEY, pruned_upto INTEGER NOT NULL);
INSERT OR IGNORE INTO sb_meta(id, pruned_upto) VALUES (1, 0);
CREATE TABLE IF NOT EXISTS runs (id TEXT PRIMARY KEY, uid TEXT NOT NULL, created_at INTEGER NOT NULL, levels INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS runs_uid ON runs(uid);
CREATE TABLE IF NOT EXISTS run_levels (
    run_id TEXT NOT NULL, n INTEGER NOT NULL, seed INTEGER NOT NULL, state TEXT NOT NULL, proof TEXT,
    start_score INTEGER NOT NULL DEFAULT 0, claimed_score INTEGER NOT NULL DEFAULT 0, claimed_end INTEGER NOT NULL DEFAULT 0,
    virus_level INTEGER NOT NULL DEFAULT 0, speed INTEGER NOT NULL DEFAULT 1, six INTEGER NOT NULL DEFAULT 0,
    verified_score INTEGER, next_level INTEGER, next_speed INTEGER, reason TEXT,
    lease_owner TEXT, lease_until INTEGER NOT NULL DEFAULT 0, attempts INTEGER NOT NULL DEFAULT 0,
    submitted_at INTEGER NOT NULL DEFAULT 0, decided_at INTEGER, issued_at INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (run_id, n));
CREATE INDEX IF NOT EXISTS run_levels_queue ON run_levels(state, submitted_at);
)SQL";

constexpr const char* kBasePostgres = R"SQL(
CREATE TABLE IF NOT EXISTS nodes (path TEXT COLLATE "C" PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
    uid TEXT COLLATE "C" PRIMARY KEY, email TEXT, email_key TEXT UNIQUE, password_hash TEXT,
    display_name TEXT NOT NULL DEFAULT '', provider TEXT NOT NULL,
    provider_subject TEXT UNIQUE, created_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS tokens (
    hash TEXT PRIMARY KEY, uid TEXT NOT NULL, kind INTEGER NOT NULL,
    expires_at BIGINT NOT NULL, auth_time BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_uid ON tokens(uid);
CREATE TABLE IF NOT EXISTS rate_limits (key TEXT PRIMARY KEY, window_start BIGINT NOT NULL, failures INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS attempts (
    key TEXT PRIMARY KEY, window_start BIGINT NOT NULL, hits INTEGER NOT NULL, not_before BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS reset_codes (hash TEXT PRIMARY KEY, uid TEXT NOT NULL, expires_at BIGINT NOT NULL);
ALTER TABLE accounts ADD COLUMN IF NOT EXISTS email_verified INTEGER NOT NULL DEFAULT 0;
CREATE TABLE IF NOT EXISTS email_codes (
    hash TEXT PRIMARY KEY, uid TEXT NOT NULL, purpose TEXT NOT NULL, email TEXT, verified INTEGER NOT NULL,
    expires_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS email_codes_uid ON email_codes(uid);
CREATE TABLE IF NOT EXISTS store_probe (id INTEGER PRIMARY KEY, filler TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS social_tokens (
    hash TEXT PRIMARY KEY, account TEXT NOT NULL, display_name TEXT NOT NULL, expires_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS sb_index (uid TEXT COLLATE "C" PRIMARY KEY, cls INTEGER NOT NULL,
    num DOUBLE PRECISION NOT NULL, str TEXT COLLATE "C" NOT NULL);
CREATE TABLE IF NOT EXISTS sb_log (seq BIGSERIAL PRIMARY KEY, uid TEXT COLLATE "C");
ALTER TABLE sb_log ADD COLUMN IF NOT EXISTS txid BIGINT NOT NULL DEFAULT (pg_current_xact_id()::text::bigint);
CREATE INDEX IF NOT EXISTS sb_log_txid ON sb_log(txid);
CREATE TABLE IF NOT EXISTS sb_meta (id INTEGER PRIMARY KEY, pruned_upto BIGINT NOT NULL);
INSERT INTO sb_meta(id, pruned_upto) VALUES (1, 0) ON CONFLICT DO NOTHING;
CREATE TABLE IF NOT EXISTS runs (id TEXT COLLATE "C" PRIMARY KEY, uid TEXT NOT NULL, created_at BIGINT NOT NULL, levels INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS runs_uid ON runs(uid);
CREATE TABLE IF NOT EXISTS run_levels (
    run_id TEXT NOT NULL, n INTEGER NOT NULL, seed BIGINT NOT NULL, state TEXT NOT NULL, proof TEXT,
    start_score BIGINT NOT NULL DEFAULT 0, claimed_score BIGINT NOT NULL DEFAULT 0, claimed_end INTEGER NOT NULL DEFAULT 0,
    virus_level INTEGER NOT NULL DEFAULT 0, speed INTEGER NOT NULL DEFAULT 1, six INTEGER NOT NULL DEFAULT 0,
    verified_score BIGINT, next_level INTEGER, next_speed INTEGER, reason TEXT,
    lease_owner TEXT, lease_until BIGINT NOT NULL DEFAULT 0, attempts INTEGER NOT NULL DEFAULT 0,
    submitted_at BIGINT NOT NULL DEFAULT 0, decided_at BIGINT, PRIMARY KEY (run_id, n));
CREATE INDEX IF NOT EXISTS run_levels_queue ON run_levels(state, submitted_at);
-- When each level's seed went out (stores from before it: 0, no bound for their open levels).
ALTER TABLE run_levels ADD COLUMN IF NOT EXISTS issued_at BIGINT NOT NULL DEFAULT 0;
)SQL";

// SQLite has no ADD COLUMN IF NOT EXISTS: the column is added when the
// table lacks it.
void AddSqliteColumn(SqlConnection& conn, const char* table, const char* column, const char* declaration) {
    if (conn.Query(std::string("SELECT 1 FROM pragma_table_info('") + table + "') WHERE name = ?", {std::string(column)})
            .empty())
        conn.Exec(std::string("ALTER TABLE ") + table + " ADD COLUMN " + column + " " + declaration, {});
}

// Stores made before a column get it here: whether an account's address was
// proven by a code mailed to it; when each level's seed went out.
void AddBaseColumns(SqlConnection& conn, Dialect dialect) {
    if (dialect != Dialect::Sqlite) return;
    AddSqliteColumn(conn, "accounts", "email_verified", "INTEGER NOT NULL DEFAULT 0");
    AddSqliteColumn(conn, "run_levels", "issued_at", "INTEGER NOT NULL DEFAULT 0");
}

// 2: accounts an operator bars (they cannot sign in, and stay off the board),
// and a row for every action of the admin tool. Written, like 1, to run over
// a store whose version table was lost.
constexpr const char* kAdminSqlite = R"SQL(
CREATE TABLE IF NOT EXISTS admin_log (
    id INTEGER PRIMARY KEY AUTOINCREMENT, at INTEGER NOT NULL, action TEXT NOT NULL, uid TEXT NOT NULL,
    detail TEXT NOT NULL, operator TEXT NOT NULL);
)SQL";
constexpr const char* kAdminPostgres = R"SQL(
ALTER TABLE accounts ADD COLUMN IF NOT EXISTS barred INTEGER NOT NULL DEFAULT 0;
CREATE TABLE IF NOT EXISTS admin_log (
    id BIGSERIAL PRIMARY KEY, at BIGINT NOT NULL, action TEXT NOT NULL, uid TEXT NOT NULL,
    detail TEXT NOT NULL, operator TEXT NOT NULL);
)SQL";
void AddBarredColumn(SqlConnection& conn, Dialect dialect) {
    if (dialect == Dialect::Sqlite) AddSqliteColumn(conn, "accounts", "barred", "INTEGER NOT NULL DEFAULT 0");
}

// 3: the keys that sign ID tokens, shared by every instance on the store, and
// the sessions that ended, which instances read to refuse their tokens.
constexpr const char* kTokenKeysSqlite = R"SQL(
CREATE TABLE IF NOT EXISTS token_keys (id INTEGER PRIMARY KEY, public_key TEXT NOT NULL, secret_key TEXT NOT NULL,
    created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS token_revocations (session TEXT PRIMARY KEY, revoked_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS token_revocations_at ON token_revocations(revoked_at);
)SQL";
constexpr const char* kTokenKeysPostgres = R"SQL(
CREATE TABLE IF NOT EXISTS token_keys (id BIGINT PRIMARY KEY, public_key TEXT NOT NULL, secret_key TEXT NOT NULL,
    created_at BIGINT NOT NULL);
CREATE TABLE IF NOT EXISTS token_revocations (session TEXT PRIMARY KEY, revoked_at BIGINT NOT NULL,
    expires_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS token_revocations_at ON token_revocations(revoked_at);
)SQL";

// 4: sign-in through OpenID Connect providers: the identities, each keyed by
// its issuer and subject, and the authorization codes already used.
constexpr const char* kOidcSqlite = R"SQL(
CREATE TABLE IF NOT EXISTS oidc_identities (issuer TEXT NOT NULL, subject TEXT NOT NULL, uid TEXT NOT NULL,
    provider TEXT NOT NULL, photo TEXT, created_at INTEGER NOT NULL, PRIMARY KEY (issuer, subject));
CREATE INDEX IF NOT EXISTS oidc_identities_uid ON oidc_identities(uid);
CREATE TABLE IF NOT EXISTS oidc_used_codes (hash TEXT PRIMARY KEY, expires_at INTEGER NOT NULL);
)SQL";
constexpr const char* kOidcPostgres = R"SQL(
CREATE TABLE IF NOT EXISTS oidc_identities (issuer TEXT NOT NULL, subject TEXT NOT NULL, uid TEXT NOT NULL,
    provider TEXT NOT NULL, photo TEXT, created_at BIGINT NOT NULL, PRIMARY KEY (issuer, subject));
CREATE INDEX IF NOT EXISTS oidc_identities_uid ON oidc_identities(uid);
CREATE TABLE IF NOT EXISTS oidc_used_codes (hash TEXT PRIMARY KEY, expires_at BIGINT NOT NULL);
)SQL";

// 5: online versus: each player's rating (Glicko-2) and record, and each
// match counted once by its id. The same text serves both stores.
constexpr const char* kVersus = R"SQL(
CREATE TABLE IF NOT EXISTS versus_ratings (
    uid TEXT PRIMARY KEY, rating DOUBLE PRECISION NOT NULL, deviation DOUBLE PRECISION NOT NULL,
    volatility DOUBLE PRECISION NOT NULL, wins BIGINT NOT NULL, losses BIGINT NOT NULL, draws BIGINT NOT NULL,
    updated_at BIGINT NOT NULL);
CREATE INDEX IF NOT EXISTS versus_ratings_rating ON versus_ratings(rating);
CREATE TABLE IF NOT EXISTS versus_matches (
    id TEXT PRIMARY KEY, uid0 TEXT NOT NULL, uid1 TEXT NOT NULL, winner INTEGER NOT NULL, reason TEXT NOT NULL,
    ended_at BIGINT NOT NULL);
)SQL";

}  // namespace

const std::vector<Migration>& Migrations() {
    static const std::vector<Migration> list = {
        {1, "the tables of the service", kBaseSqlite, kBasePostgres, AddBaseColumns},
        {2, "barred accounts and the admin log", kAdminSqlite, kAdminPostgres, AddBarredColumn},
        {3, "token signing keys and ended sessions", kTokenKeysSqlite, kTokenKeysPostgres, nullptr},
        {4, "OpenID Connect identities and used codes", kOidcSqlite, kOidcPostgres, nullptr},
        {5, "online versus ratings and matches", kVersus, kVersus, nullptr},
    };
    return list;
}

}  // namespace cloud
