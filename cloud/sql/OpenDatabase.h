#pragma once
#include <memory>
#include <string>

#include "cloud/sql/Schema.h"
#include "cloud/sql/SqlDatabase.h"

namespace cloud {

// "sqlite:PATH" or "postgresql://..." (also "postgres://"). Brings the schema
// up to date (`report`, when given, says from which version to which).
// Throws SqlError (bad spec, unreachable server, unusable file), SchemaTooNew
// for a store a newer build wrote.
std::unique_ptr<SqlDatabase> OpenDatabase(const std::string& spec, size_t maxConnections,
                                          SchemaReport* report = nullptr);

}  // namespace cloud
