#pragma once
#include <memory>
#include <string>

#include "cloud/sql/SqlDatabase.h"

namespace cloud {

// "sqlite:PATH" or "postgresql://..." (also "postgres://"). Applies the schema.
// Throws SqlError (bad spec, unreachable server, unusable file).
std::unique_ptr<SqlDatabase> OpenDatabase(const std::string& spec, size_t maxConnections);

}  // namespace cloud
