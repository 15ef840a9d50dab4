#pragma once
// The store's schema as numbered steps. A store records which steps it has
// (`schema_version`); at start the ones it lacks run in order, each in a
// transaction of its own. A new table or column is one new entry at the end
// of Migrations(): never edit an entry a release has run, since stores out
// there already have it.
#include <vector>

#include "cloud/sql/SqlDatabase.h"

namespace cloud {

struct Migration {
    int version;           // 1, 2, 3, ... in the order they run
    const char* what;      // one line for the log and the version table
    const char* sqlite;    // statements for SQLite
    const char* postgres;  // the same for PostgreSQL
    // What plain SQL cannot say on a backend (SQLite has no ADD COLUMN IF NOT
    // EXISTS); runs after the statements, in the same transaction. May be null.
    void (*also)(SqlConnection& conn, Dialect dialect) = nullptr;
};

// Every migration this build knows, in order.
const std::vector<Migration>& Migrations();

}  // namespace cloud
