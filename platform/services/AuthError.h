#pragma once
// The sign-in service's failure codes, as TaskError::code carries them, are
// the wire format's (wire/AuthErrors.h), the service's own list.
// TaskError::message is the service's full failure text.
#include "wire/AuthErrors.h"
#include "wire/DbErrors.h"

namespace services::auth_error {

using namespace ::wire::auth_error;

// The client's own code, never sent: a call that needs a signed-in user made
// without one.
inline constexpr int kNoSignedInUser = 24;
static_assert(!::wire::auth_error::IsSentCode(kNoSignedInUser), "the client's own code must not be one the service sends");

}  // namespace services::auth_error

namespace services {
namespace db_error = ::wire::db_error;
}  // namespace services
