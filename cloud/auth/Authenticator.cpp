/*
 * Turns a request's bearer ID token into its owner, or into a 401 reply that tells an expired
 * token from an unknown one.
 */
#include "cloud/auth/Authenticator.h"

#include "cloud/auth/AuthErrors.h"

namespace cloud {

std::optional<TokenOwner> AuthenticateOrRespond(ServiceContext& ctx, SqlConnection& conn, const ApiRequest& req,
                                                Reply& reply) {
    TokenOwner owner;
    switch (ctx.tokens.CheckIdToken(conn, req.bearer, ctx.clock.NowMs(), owner)) {
        case TokenCheck::Valid: return owner;
        case TokenCheck::Expired:
            reply = ErrorReply(401, auth_error::kUserTokenExpired, auth_error::kTokenExpiredText);
            return std::nullopt;
        // Leaves the switch instead of returning, so a value outside the listed cases is refused
        // too.
        case TokenCheck::Unknown: break;
    }
    reply = ErrorReply(401, auth_error::kInvalidUserToken, auth_error::kInvalidTokenText);
    return std::nullopt;
}

}  // namespace cloud
