#pragma once
// Sign-in through the configured OpenID Connect providers: the providers'
// list for the game, and accounts:signInWithIdp with a provider's code (the
// service exchanges it) or ID token. A person is known by (issuer, subject)
// alone: an e-mail address never signs anyone in to an existing account. A
// verified address that belongs to an account already is refused, and that
// account can link the identity to itself when it is signed in and asks to.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cloud/ServiceContext.h"
#include "cloud/http/Reply.h"
#include "cloud/oidc/OidcProvider.h"

namespace cloud::oidc {

class OidcSignIn {
public:
    OidcSignIn(ServiceContext& ctx, const std::vector<ProviderConfig>& providers);

    // Fetches every provider's discovery and keys; the problems, to log (the
    // service starts anyway and tries again when a player signs in).
    std::vector<std::string> Start();
    bool Any() const { return !providers_.empty(); }
    bool Has(const std::string& name) const { return providers_.count(name) != 0; }

    // GET /v1/social/providers: what the game may offer.
    Reply Providers(bool demo);
    // accounts:signInWithIdp with a "provider" field.
    Reply SignIn(const ApiRequest& req);

    // GET /v1/social/account/picture with the service's own ID token: the
    // photo made from the provider's picture when the account was made, as
    // the game's social kit asks for its picture after the sign-in.
    Reply Picture(const ApiRequest& req);
    // An account is being deleted: its identities go with it.
    static void Forget(SqlConnection& conn, const std::string& uid);

private:
    ServiceContext& ctx_;
    std::map<std::string, std::unique_ptr<OidcProvider>> providers_;
};

}  // namespace cloud::oidc
