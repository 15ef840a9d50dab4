/*
 * Turns a store spec into an open database with its schema applied. The prefix selects the
 * backend, and an unrecognised one throws. A PostgreSQL server is first asked whether it is a
 * standby, since the schema steps need to write.
 */
#include "cloud/sql/OpenDatabase.h"

#include "cloud/sql/PostgresDatabase.h"
#include "cloud/sql/Schema.h"
#include "cloud/sql/SqlError.h"
#include "cloud/sql/SqliteDatabase.h"
#include "cloud/versus/RatingStore.h"

namespace cloud {

std::unique_ptr<SqlDatabase> OpenDatabase(const std::string& spec, size_t maxConnections) {
    std::unique_ptr<SqlDatabase> db;
    // The length check rejects a bare "sqlite:" with no path after it.
    if (spec.rfind("sqlite:", 0) == 0 && spec.size() > 7) {
        db = std::make_unique<SqliteDatabase>(spec.substr(7));
    } else if (spec.rfind("postgresql://", 0) == 0 || spec.rfind("postgres://", 0) == 0) {
        db = std::make_unique<PostgresDatabase>(spec, maxConnections);
        bool standby = false;
        {
            // This block hands the connection back before the schema steps use the same pool.
            auto conn = db->Acquire();
            auto rows = conn->Query("SELECT pg_is_in_recovery()");
            standby = !rows.empty() && rows[0].Int(0) != 0;
        }
        if (standby)
            throw SqlError(SqlError::Kind::Other,
                           "the store is a read-only standby: give the primary as --store and this one as --read-store");
    } else {
        throw SqlError(SqlError::Kind::Other, "unknown store (use sqlite:PATH or postgresql://...)");
    }
    ApplySchema(*db);
    versus::ApplyVersusSchema(*db);
    return db;
}

}  // namespace cloud
