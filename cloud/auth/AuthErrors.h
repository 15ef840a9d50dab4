#pragma once
// The sign-in service's failure codes and texts are the wire format's
// (wire/AuthErrors.h): the game reads the same list.
#include "wire/AuthErrors.h"

namespace cloud {
namespace auth_error = ::wire::auth_error;
}  // namespace cloud
