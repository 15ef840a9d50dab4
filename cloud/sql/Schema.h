#pragma once
#include "cloud/sql/SqlDatabase.h"

namespace cloud {

// Creates the tables the service needs when they are missing. Safe to run from
// several instances at once and on every start.
void ApplySchema(SqlDatabase& db);

}  // namespace cloud
