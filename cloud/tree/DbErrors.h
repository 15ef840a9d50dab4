#pragma once
// The database API's failure codes are the wire format's (wire/DbErrors.h):
// the game reads the same list.
#include "wire/DbErrors.h"

namespace cloud {
namespace db_error = ::wire::db_error;
}  // namespace cloud
