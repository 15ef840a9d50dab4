#pragma once
// One configured OpenID Connect provider: its discovery document and signing
// keys, fetched at start and kept for the lifetimes their answers give (keys
// again at once, at most every few seconds, when a token names a key we do
// not have: the provider has rotated), the code exchange at its token
// endpoint, and the checks of an ID token. Thread-safe.
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cloud/Clock.h"
#include "cloud/oidc/ProviderConfig.h"
#include "cloud/oidc/SigningKeys.h"

namespace cloud::oidc {

// What a verified ID token says about the person.
struct IdClaims {
    std::string issuer, subject;
    std::string email;  // empty when none
    bool emailVerified = false;
    std::string name, picture;
};

// Why a sign-in through the provider failed: one message for the player's log
// and the API answer. `unreachable`: the provider did not answer as it should
// (nothing about the token is known).
struct Refusal {
    bool unreachable = false;
    std::string message;
};

using Checked = std::variant<IdClaims, Refusal>;

class OidcProvider {
public:
    static constexpr int64_t kSkewMs = 60 * 1000;
    // Keys for an unknown key id, and a document or keys that did not come,
    // are asked for again at most this often: a flood of sign-ins (or of
    // provider lists) while the provider is down makes no flood of fetches.
    static constexpr int64_t kKeyRefetchGapMs = 10 * 1000;

    OidcProvider(ProviderConfig config, const Clock& clock) : config_(std::move(config)), clock_(clock) {}

    const ProviderConfig& config() const { return config_; }
    // A provider on plain http (loopback only): the test issuer. Only then may
    // the addresses it hands out (endpoints, pictures) be plain http too.
    bool plainLoopback() const { return config_.issuer.rfind("http://", 0) == 0; }
    // Reads discovery and keys now; the reason when the provider did not answer usably.
    std::optional<std::string> Refresh();
    // The authorization endpoint the game sends the player to; empty until
    // discovery has worked, and while the provider's last answer was a failure.
    std::string AuthorizationEndpoint();

    // Checks a token the game got by itself; `nonce` is the one it sent.
    Checked VerifyIdToken(const std::string& idToken, const std::string& nonce);
    // Exchanges an authorization code (with its PKCE verifier and the redirect
    // it was sent to) at the token endpoint and checks the ID token that comes back.
    Checked ExchangeCode(const std::string& code, const std::string& verifier, const std::string& redirectUri,
                         const std::string& nonce);

private:
    struct Discovery {
        std::string authorization, token, jwks;
        int64_t expiresAt = 0;
    };
    std::optional<std::string> LoadDiscovery(int64_t now);  // with mu_ held
    std::optional<std::string> LoadKeys(int64_t now);       // with mu_ held
    std::optional<std::string> Fresh(int64_t now);          // discovery and keys current, with mu_ held
    std::optional<SigningKey> FindKey(const std::string& kid, const std::string& alg, std::string& why);

    ProviderConfig config_;
    const Clock& clock_;
    std::mutex mu_;
    std::optional<Discovery> discovery_;
    bool lastDiscoveryFailed_ = false;
    int64_t discoveryTriedAt_ = INT64_MIN / 2;
    std::string lastProblem_;
    std::vector<SigningKey> keys_;
    int64_t keysExpireAt_ = 0;
    int64_t keysFetchedAt_ = INT64_MIN / 2;
};

}  // namespace cloud::oidc
