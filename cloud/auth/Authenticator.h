#pragma once
#include <optional>

#include "cloud/ServiceContext.h"
#include "cloud/http/Reply.h"

namespace cloud {

// The signed-in caller of a request, from its bearer ID token. On failure the
// error answer (401, code 17 or 18) is written to `reply`.
std::optional<TokenOwner> AuthenticateOrRespond(ServiceContext& ctx, SqlConnection& conn, const ApiRequest& req,
                                                Reply& reply);

}  // namespace cloud
