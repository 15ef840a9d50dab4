#pragma once
#include <vector>

#include "cloud/sql/Migrations.h"
#include "cloud/sql/SqlDatabase.h"

namespace cloud {

// What a start did to the store's schema.
struct SchemaReport {
    int from = 0;  // the version it found (0: a store from before versions, or a new one)
    int to = 0;    // the version it left
};

// Brings the store up to the newest of `migrations` (the build's own list by
// default): the ones it lacks run in order, each in its own transaction, one
// process at a time (PostgreSQL: an advisory lock; SQLite: the write lock).
// Safe from several instances at once and on every start. Throws
// SchemaTooNew for a store a newer build wrote, before changing anything.
SchemaReport ApplySchema(SqlDatabase& db, const std::vector<Migration>& migrations = Migrations());

// The store's schema version (0 when it records none); `conn` outside any transaction.
int SchemaVersion(SqlConnection& conn);

}  // namespace cloud
