#pragma once
// What the social kit hands on after a sign-in at an OpenID Connect
// provider: the code the provider redirected back with, the PKCE verifier
// and redirect address it belongs to, and the nonce, for the service to
// exchange. It travels as the kit's access-token text ("oidc:" and the
// fields as Base64url JSON), so the game's sign-in passes it on untouched.
#include <optional>
#include <string>

namespace services {

struct OidcCredential {
    std::string provider, code, codeVerifier, redirectUri, nonce;

    std::string ToTokenText() const;
    // nullopt when `text` is no such credential (the demo network's tokens).
    static std::optional<OidcCredential> FromTokenText(const std::string& text);
};

// 32 random bytes as Base64url: PKCE verifiers, states and nonces.
std::string RandomUrlText();
// The S256 challenge of a PKCE verifier.
std::string PkceS256(const std::string& verifier);
// Percent-escapes all but the unreserved characters, for query strings.
std::string QueryEscape(const std::string& text);

}  // namespace services
