/*
 * Keeps a provider's discovery document and signing keys in memory and uses them to turn a code or
 * an ID token into claims. Callers that need current data go through Fresh, which reloads what has
 * expired, while Refresh loads without waiting for expiry. Discovery has to come first, because it
 * names the address the keys are read from. ExchangeCode posts the code and passes the returned
 * token to VerifyIdToken, which gets its key from FindKey, so both ways of signing in end in the
 * same checks. The cached state is guarded by mu_.
 */
#include "cloud/oidc/OidcProvider.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "cloud/oidc/HttpFetch.h"

namespace cloud::oidc {
namespace {

constexpr int64_t kDefaultLifetimeMs = 60 * 60 * 1000;
constexpr int64_t kMinLifetimeMs = 60 * 1000;
constexpr int64_t kMaxLifetimeMs = 24 * 60 * 60 * 1000;
constexpr size_t kMaxClaimBytes = 2048;

// A negative age selects the one-hour default. Other values are held between one minute and one
// day, so 0 becomes 60000 ms and 48 hours becomes 24.
int64_t Lifetime(int64_t maxAgeMs) {
    if (maxAgeMs < 0) return kDefaultLifetimeMs;
    return std::clamp(maxAgeMs, kMinLifetimeMs, kMaxLifetimeMs);
}

std::string Unreachable(const ProviderConfig& c, const std::string& what, const FetchAnswer& a) {
    std::string why = !a.error.empty() ? a.error : "HTTP " + std::to_string(a.status);
    return "the sign-in provider " + c.name + " did not answer its " + what + " (" + why + ")";
}

// Missing, of another type and longer than kMaxClaimBytes all come back as "", so a caller cannot
// tell them apart and must treat "" as no usable value.
std::string StringMember(const nlohmann::json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_string() || it->get_ref<const std::string&>().size() > kMaxClaimBytes) return "";
    return it->get<std::string>();
}

std::optional<int64_t> Seconds(const nlohmann::json& j, const char* name) {
    auto it = j.find(name);
    if (it == j.end() || !it->is_number()) return std::nullopt;
    double v = it->get<double>();
    // Written as a negated range so that NaN fails too. The upper bound keeps the later
    // multiplication by 1000 far inside int64_t.
    if (!(v >= 0 && v < 1e11)) return std::nullopt;
    return static_cast<int64_t>(v);
}

std::string FormEscape(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // The unsigned type matters: bytes above 0x7F would be negative as signed char, which isalnum
    // does not accept and which would index hex out of range. For example '/' is 0x2F and becomes
    // %2F.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// For faults of the token or code itself; failures of the provider are built with the flag set to
// true instead.
Refusal Bad(std::string message) { return Refusal{false, std::move(message)}; }

}  // namespace

std::optional<std::string> OidcProvider::LoadDiscovery(int64_t now) {
    // Trailing slashes are dropped only for building the address. The issuer comparison below uses
    // the configured text unchanged, so there a trailing slash counts.
    std::string base = config_.issuer;
    while (!base.empty() && base.back() == '/') base.pop_back();
    FetchAnswer a = Fetch({base + "/.well-known/openid-configuration", "", "", 64 * 1024, 10000});
    if (!a.Ok()) return Unreachable(config_, "discovery document", a);
    // With exceptions off, broken JSON gives a discarded value, which the is_object test turns
    // into an ordinary reason.
    auto j = nlohmann::json::parse(a.body, nullptr, false);
    if (!j.is_object()) return "the discovery document of " + config_.name + " is not a JSON object";
    if (StringMember(j, "issuer") != config_.issuer)
        return "the discovery document of " + config_.name + " names another issuer";
    Discovery d{StringMember(j, "authorization_endpoint"), StringMember(j, "token_endpoint"),
                StringMember(j, "jwks_uri"), now + Lifetime(a.maxAgeMs)};
    for (const std::string* url : {&d.authorization, &d.token, &d.jwks})
        if (!IsFetchableUrl(*url, plainLoopback()))
            return "the discovery document of " + config_.name + " lacks an https authorization, token or keys address";
    // Assigned only after every check has passed, so a failed reload leaves the previous document
    // in place.
    discovery_ = std::move(d);
    return std::nullopt;
}

// Needs discovery_ to be set, since it is dereferenced without a test; each caller makes sure of
// that first. On failure the old keys_ and keysExpireAt_ stay as they were.
std::optional<std::string> OidcProvider::LoadKeys(int64_t now) {
    // Stamped before the fetch, so a failed attempt also starts the kKeyRefetchGapMs wait.
    keysFetchedAt_ = now;
    FetchAnswer a = Fetch({discovery_->jwks, "", "", 256 * 1024, 10000, plainLoopback()});
    if (!a.Ok()) return Unreachable(config_, "signing keys", a);
    auto j = nlohmann::json::parse(a.body, nullptr, false);
    auto keys = ParseKeySet(j);
    if (keys.empty()) return "the key set of " + config_.name + " has no RS256 or ES256 signing key";
    keys_ = std::move(keys);
    keysExpireAt_ = now + Lifetime(a.maxAgeMs);
    return std::nullopt;
}

// Returns a reason only when there is no document or no key at all. Expired ones that could not be
// reloaded still count as usable, and the failure is merely kept in lastProblem_.
std::optional<std::string> OidcProvider::Fresh(int64_t now) {
    if ((!discovery_ || discovery_->expiresAt <= now) && now - discoveryTriedAt_ >= kKeyRefetchGapMs) {
        // A provider that stops answering keeps the last good document until it is back.
        discoveryTriedAt_ = now;
        auto why = LoadDiscovery(now);
        lastDiscoveryFailed_ = why.has_value();
        if (why) lastProblem_ = *why;
    }
    if (!discovery_) return lastProblem_;
    // Tested apart from discovery, as the two have their own lifetimes and their own retry gaps.
    // Within the gap nothing is fetched and lastProblem_ from the earlier attempt is the answer.
    if ((keys_.empty() || keysExpireAt_ <= now) && now - keysFetchedAt_ >= kKeyRefetchGapMs) {
        auto why = LoadKeys(now);
        if (why) lastProblem_ = *why;
    }
    if (keys_.empty()) return lastProblem_;
    return std::nullopt;
}

std::optional<std::string> OidcProvider::Refresh() {
    std::lock_guard lock(mu_);
    const int64_t now = clock_.NowMs();
    // Refresh does not look at the gap, but it records its attempt so that a following Fresh does.
    discoveryTriedAt_ = now;
    auto why = LoadDiscovery(now);
    lastDiscoveryFailed_ = why.has_value();
    if (!why) why = LoadKeys(now);
    if (why) lastProblem_ = *why;
    return why;
}

std::string OidcProvider::AuthorizationEndpoint() {
    std::lock_guard lock(mu_);
    // A set value from Fresh means a problem. The second test hides a provider whose last
    // discovery failed even though its old document still serves for checking tokens.
    if (Fresh(clock_.NowMs()) || lastDiscoveryFailed_) return "";
    return discovery_->authorization;
}

std::optional<SigningKey> OidcProvider::FindKey(const std::string& kid, const std::string& alg, std::string& why) {
    std::lock_guard lock(mu_);
    const int64_t now = clock_.NowMs();
    if (auto e = Fresh(now)) {
        why = *e;
        return std::nullopt;
    }
    // Both the id and the algorithm must match, so a token cannot use a key under an algorithm
    // other than the key's own.
    auto match = [&]() -> std::optional<SigningKey> {
        for (const auto& k : keys_)
            if (k.kid == kid && k.alg == alg) return k;
        return std::nullopt;
    };
    if (auto k = match()) return k;
    // An unknown key id: the provider may have rotated. Asked again at most
    // every few seconds, so tokens with made-up ids cannot flood it.
    if (now - keysFetchedAt_ >= kKeyRefetchGapMs) {
        if (auto e = LoadKeys(now)) {
            why = *e;
            return std::nullopt;
        }
        if (auto k = match()) return k;
    }
    // An empty reason tells VerifyIdToken that the provider was usable but has no such key, which
    // makes it a bad token and not an unreachable provider.
    why = "";
    return std::nullopt;
}

// The signature is checked before any claim is read, so the refusals further down speak about
// content the provider really signed.
Checked OidcProvider::VerifyIdToken(const std::string& idToken, const std::string& nonce) {
    auto t = SplitToken(idToken);
    if (!t) return Bad("The sign-in token is malformed.");
    const std::string alg = StringMember(t->header, "alg");
    if (alg != "RS256" && alg != "ES256") return Bad("The sign-in token is signed with an unsupported algorithm.");
    std::string why;
    auto key = FindKey(StringMember(t->header, "kid"), alg, why);
    if (!key) {
        if (!why.empty()) return Refusal{true, why};
        return Bad("The sign-in token is signed with a key the provider does not publish.");
    }
    if (!VerifySignature(*key, t->signingInput, t->signature))
        return Bad("The sign-in token's signature does not verify.");
    const auto& p = t->payload;
    if (StringMember(p, "iss") != config_.issuer) return Bad("The sign-in token was issued by another provider.");
    bool forUs = false;
    if (p.contains("aud") && p["aud"].is_string()) {
        forUs = p["aud"] == config_.clientId;
    } else if (p.contains("aud") && p["aud"].is_array()) {
        for (const auto& a : p["aud"])
            if (a.is_string() && a == config_.clientId) forUs = true;
        // Several audiences: the one it was issued to must be us.
        if (forUs && p["aud"].size() > 1 && StringMember(p, "azp") != config_.clientId) forUs = false;
    }
    if (!forUs) return Bad("The sign-in token is for another app.");
    const int64_t nowS = clock_.NowMs() / 1000;
    auto exp = Seconds(p, "exp"), iat = Seconds(p, "iat");
    if (!exp || !iat) return Bad("The sign-in token lacks its issue or expiry time.");
    // The skew is granted in both directions. With exp 1000 the token still passes at second 1059
    // and is expired at 1060; with the clock at 1000, an iat of 1060 passes and 1061 does not.
    if (*exp * 1000 + kSkewMs <= nowS * 1000) return Bad("The sign-in token has expired.");
    if (*iat * 1000 > nowS * 1000 + kSkewMs) return Bad("The sign-in token is dated in the future.");
    // An empty expected nonce has to be refused by itself: StringMember gives "" for a token
    // without one, and the two would compare equal.
    if (nonce.empty() || StringMember(p, "nonce") != nonce)
        return Bad("The sign-in token does not carry this sign-in's nonce.");
    IdClaims c;
    c.issuer = config_.issuer;
    c.subject = StringMember(p, "sub");
    if (c.subject.empty() || c.subject.size() > 255) return Bad("The sign-in token names nobody.");
    c.email = StringMember(p, "email");
    // Accepts the boolean and also the string "true"; anything else leaves the address unverified.
    c.emailVerified = p.contains("email_verified") &&
                      (p["email_verified"] == true || p["email_verified"] == "true");
    c.name = StringMember(p, "name");
    c.picture = StringMember(p, "picture");
    return c;
}

Checked OidcProvider::ExchangeCode(const std::string& code, const std::string& verifier,
                                   const std::string& redirectUri, const std::string& nonce) {
    std::string tokenUrl;
    {
        // The lock covers only the copy of the address. It must be released before VerifyIdToken,
        // because FindKey locks the same non-recursive mutex, and this way other sign-ins do not
        // wait for the token request either.
        std::lock_guard lock(mu_);
        if (auto why = Fresh(clock_.NowMs())) return Refusal{true, *why};
        tokenUrl = discovery_->token;
    }
    FetchRequest req;
    req.url = tokenUrl;
    req.form = "grant_type=authorization_code&code=" + FormEscape(code) + "&redirect_uri=" + FormEscape(redirectUri) +
               "&code_verifier=" + FormEscape(verifier) + "&client_id=" + FormEscape(config_.clientId);
    if (!config_.clientSecret.empty()) req.basicAuth = FormEscape(config_.clientId) + ":" + FormEscape(config_.clientSecret);
    req.maxBytes = 64 * 1024;
    req.allowPlainLoopback = plainLoopback();
    FetchAnswer a = Fetch(req);
    // No answer or a 5xx says nothing about the code, so it is reported as unreachable. Other
    // statuses go on to be judged by their body.
    if (!a.error.empty() || a.status >= 500 || a.status == 0) return Refusal{true, Unreachable(config_, "token exchange", a)};
    auto j = nlohmann::json::parse(a.body, nullptr, false);
    if (a.status != 200) {
        // invalid_grant: the code is unknown, expired or already used.
        if (j.is_object() && StringMember(j, "error") == "invalid_grant")
            return Bad("The sign-in code has expired or was already used.");
        return Bad("The sign-in provider refused the code.");
    }
    if (!j.is_object() || !j.contains("id_token") || !j["id_token"].is_string())
        return Bad("The sign-in provider's answer has no ID token.");
    return VerifyIdToken(j["id_token"].get<std::string>(), nonce);
}

}  // namespace cloud::oidc
