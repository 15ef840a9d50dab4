/*
 * Creates the identity and spent-code tables if they do not exist yet, so it can run at each
 * start.
 */
#include "cloud/oidc/OidcSchema.h"

namespace cloud::oidc {

void CreateOidcTables(SqlDatabase& db) {
    const bool pg = db.dialect() == Dialect::Postgres;
    // PostgreSQL's INTEGER has 32 bits, too few for times in milliseconds.
    const std::string big = pg ? "BIGINT" : "INTEGER";
    auto conn = db.Acquire();
    conn->Exec("CREATE TABLE IF NOT EXISTS oidc_identities (issuer TEXT NOT NULL, subject TEXT NOT NULL, "
               "uid TEXT NOT NULL, provider TEXT NOT NULL, photo TEXT, created_at " + big +
                   " NOT NULL, PRIMARY KEY (issuer, subject))",
               {});
    conn->Exec("CREATE INDEX IF NOT EXISTS oidc_identities_uid ON oidc_identities(uid)", {});
    // The primary key makes a second insert of the same code fail, which SignIn relies on.
    conn->Exec("CREATE TABLE IF NOT EXISTS oidc_used_codes (hash TEXT PRIMARY KEY, expires_at " + big + " NOT NULL)", {});
}

}  // namespace cloud::oidc
