#pragma once
// The service's own outbound HTTP: an issuer's discovery document, its keys,
// the token exchange and a profile picture. Answers are size-capped, time-
// limited and never follow redirects. Only https addresses are fetched, and
// plain http to a loopback host (a test issuer on this machine).
#include <cstdint>
#include <string>

namespace cloud::oidc {

struct FetchRequest {
    std::string url;
    std::string form;  // non-empty: POST application/x-www-form-urlencoded
    std::string basicAuth;  // "user:password" for the token endpoint's client authentication
    size_t maxBytes = 256 * 1024;
    long timeoutMs = 10000;
    // Plain http to loopback: only where the provider itself is on loopback (a test issuer).
    bool allowPlainLoopback = true;
};

struct FetchAnswer {
    long status = 0;  // 0: no answer (error says why)
    std::string body;
    std::string contentType;
    int64_t maxAgeMs = -1;  // from Cache-Control; -1 when none
    std::string error;
    bool Ok() const { return error.empty() && status == 200; }
};

// Whether the service may fetch `url` at all: https, or http to 127.0.0.1, [::1] or localhost.
bool IsFetchableUrl(const std::string& url, bool allowPlainLoopback = true);
FetchAnswer Fetch(const FetchRequest& req);

}  // namespace cloud::oidc
