#pragma once
// An issuer's published signing keys (a JSON Web Key Set) and the check of a
// signed token's signature against them. Only RS256 (RSA, 2048 bits and up)
// and ES256 (P-256) keys are taken; anything else in a set is skipped, and a
// token naming another algorithm is refused before any key is looked at.
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

typedef struct evp_pkey_st EVP_PKEY;

namespace cloud::oidc {

struct SigningKey {
    std::string kid;
    std::string alg;  // "RS256" or "ES256"
    std::shared_ptr<EVP_PKEY> key;
};

// The usable keys of a key set; keys that are malformed or of another kind are left out.
std::vector<SigningKey> ParseKeySet(const nlohmann::json& set);

// A compact token split and decoded; nullopt when it is not three Base64url
// parts with a JSON object header and payload.
struct SignedToken {
    nlohmann::json header, payload;
    std::string signingInput;  // "header.payload" as sent
    std::string signature;     // raw bytes
};
std::optional<SignedToken> SplitToken(const std::string& compact);

// Whether `sig` is `key`'s signature over `input` with the key's algorithm.
bool VerifySignature(const SigningKey& key, const std::string& input, const std::string& sig);

}  // namespace cloud::oidc
