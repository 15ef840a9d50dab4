#pragma once
// One OpenID Connect provider as the operator names it on the command line:
// NAME=ISSUER_URL,CLIENT_ID[,CLIENT_SECRET_FILE]. The secret is read from its
// file once, at start; it is never printed.
#include <optional>
#include <string>

namespace cloud::oidc {

struct ProviderConfig {
    std::string name;       // what the game shows and sends back ("example")
    std::string issuer;     // exactly as the provider's tokens carry it
    std::string clientId;   // the audience our tokens must name
    std::string clientSecret;  // empty: a public client (PKCE alone)
};

// nullopt, with the reason in `error`, when the text or the secret file is not usable.
std::optional<ProviderConfig> ParseProviderFlag(const std::string& text, std::string& error);

// Names are short lowercase words: they travel in URLs and in the game's settings.
bool IsProviderName(const std::string& name);

}  // namespace cloud::oidc
