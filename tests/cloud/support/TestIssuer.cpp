/*
 * Plays an OpenID Connect provider on a loopback HTTP server, using the authorization code flow
 * with PKCE. /authorize stores a code with its redirect address, challenge and nonce and sends the
 * browser back; /token redeems that code once and answers with an ID token built by Claims and
 * signed by Sign; /jwks serves the public keys that verify it. Handlers run on the server's
 * threads while tests call in from their own, so keys_ and codes_ are used under mu_. Time comes
 * from the caller's nowMs_, so expiry follows the test's clock.
 */
#include "support/TestIssuer.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/sha.h>

#include <stdexcept>

#include "cloud/oidc/Base64Url.h"

namespace cloudtest {
namespace {

using cloud::oidc::Base64UrlEncode;

// Gives the integer as big-endian bytes without leading zeros, the form a JWK wants for n and e:
// 65537 becomes the three bytes 01 00 01. OpenSSL allocates the BIGNUM here because bn starts as
// null, so it must be freed.
std::string BnBytes(EVP_PKEY* k, const char* name) {
    BIGNUM* bn = nullptr;
    if (EVP_PKEY_get_bn_param(k, name, &bn) != 1) throw std::runtime_error("key parameter");
    std::string out(static_cast<size_t>(BN_num_bytes(bn)), '\0');
    BN_bn2bin(bn, reinterpret_cast<unsigned char*>(out.data()));
    BN_free(bn);
    return out;
}

nlohmann::json Jwk(const TestIssuer::Key& k) {
    if (k.alg == "RS256")
        return {{"kty", "RSA"}, {"kid", k.kid}, {"use", "sig"}, {"alg", "RS256"},
                {"n", Base64UrlEncode(BnBytes(k.pkey.get(), OSSL_PKEY_PARAM_RSA_N))},
                {"e", Base64UrlEncode(BnBytes(k.pkey.get(), OSSL_PKEY_PARAM_RSA_E))}};
    // An uncompressed P-256 point is one marker byte, then 32 bytes of x and 32 of y: 65 in all,
    // hence the offsets 1 and 33. The fixed width keeps leading zeros, which the EC form of a JWK
    // requires.
    unsigned char point[65];
    size_t len = 0;
    EVP_PKEY_get_octet_string_param(k.pkey.get(), OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point, &len);
    std::string p(reinterpret_cast<char*>(point), len);
    return {{"kty", "EC"}, {"kid", k.kid}, {"use", "sig"}, {"alg", "ES256"}, {"crv", "P-256"},
            {"x", Base64UrlEncode(p.substr(1, 32))}, {"y", Base64UrlEncode(p.substr(33, 32))}};
}

std::string Signature(const TestIssuer::Key& k, const std::string& input) {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    size_t len = 0;
    EVP_DigestSignInit(ctx, nullptr, EVP_sha256(), nullptr, k.pkey.get());
    // The call without a buffer yields the largest possible length and the second one signs. A
    // DER-encoded ECDSA signature can come out shorter than that, so the string is cut to the
    // final len.
    EVP_DigestSign(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(input.data()), input.size());
    std::string sig(len, '\0');
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(sig.data()), &len,
                   reinterpret_cast<const unsigned char*>(input.data()), input.size());
    EVP_MD_CTX_free(ctx);
    sig.resize(len);
    if (k.alg == "RS256") return sig;
    // DER to r || s.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(sig.data());
    // DER stores r and s as integers of varying length, whereas ES256 in a JWT wants exactly 64
    // bytes. BN_bn2binpad pads on the left, so a 31-byte r gets one zero byte in front and s still
    // starts at 32.
    ECDSA_SIG* es = d2i_ECDSA_SIG(nullptr, &p, static_cast<long>(sig.size()));
    std::string raw(64, '\0');
    BN_bn2binpad(ECDSA_SIG_get0_r(es), reinterpret_cast<unsigned char*>(raw.data()), 32);
    BN_bn2binpad(ECDSA_SIG_get0_s(es), reinterpret_cast<unsigned char*>(raw.data()) + 32, 32);
    ECDSA_SIG_free(es);
    return raw;
}

std::string QueryEscape(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Works byte by byte: ':' is 0x3A, whose halves 3 and 10 pick '3' and 'A' for "%3A". The
    // unsigned type keeps bytes above 0x7F valid for isalnum and as table indexes.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace

// The S256 method of PKCE. /token runs it on the verifier it receives and compares the result with
// the challenge stored by /authorize.
std::string PkceChallenge(const std::string& verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    return Base64UrlEncode(std::string(reinterpret_cast<char*>(digest), sizeof digest));
}

TestIssuer::TestIssuer(std::function<int64_t()> nowMs, std::string clientId, std::string clientSecret)
    : nowMs_(std::move(nowMs)), clientId_(std::move(clientId)), clientSecret_(std::move(clientSecret)) {
    // Key and routes are in place before the thread starts serving. Binding here rather than on
    // the thread means port_ is set when the constructor returns, and a failure to bind reaches
    // the caller as an exception.
    AddKey("RS256");
    Routes();
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port for the test issuer");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
}

TestIssuer::~TestIssuer() {
    // stop() makes listen_after_bind return; without it the join would never end.
    server_.stop();
    thread_.join();
}

// Any alg other than "RS256" gets a P-256 key. The key is generated before the lock is taken, so
// slow RSA generation does not hold up requests.
std::string TestIssuer::AddKey(const std::string& alg, bool published) {
    EVP_PKEY* k = alg == "RS256" ? EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048))
                                 : EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    if (!k) throw std::runtime_error("key generation failed");
    std::lock_guard lock(mu_);
    std::string kid = "key-" + std::to_string(++serial_);
    // The deleter frees the OpenSSL key when the last copy of its Key entry is gone.
    keys_.push_back({kid, alg, std::shared_ptr<EVP_PKEY>(k, EVP_PKEY_free), published});
    return kid;
}

// Changes just what /jwks lists: Sign still accepts an unpublished key, which lets a test present
// a token whose key clients cannot find. An unknown kid is ignored.
void TestIssuer::Publish(const std::string& kid, bool published) {
    std::lock_guard lock(mu_);
    for (auto& k : keys_)
        if (k.kid == kid) k.published = published;
}

// Searches from the newest key back, so a newer unpublished key is passed over for an older
// published one. With none published it returns the newest; keys_ is not empty, as the constructor
// adds a key.
std::string TestIssuer::currentKid() const {
    std::lock_guard lock(mu_);
    for (auto it = keys_.rbegin(); it != keys_.rend(); ++it)
        if (it->published) return it->kid;
    return keys_.back().kid;
}

nlohmann::json TestIssuer::Claims(const std::string& nonce) const {
    // JWT times are in seconds, while the clock gives milliseconds. The token expires 600 seconds
    // after issue.
    const int64_t now = nowMs_() / 1000;
    nlohmann::json c = {{"iss", url()}, {"aud", clientId_}, {"sub", user.subject}, {"iat", now}, {"exp", now + 600}};
    if (!nonce.empty()) c["nonce"] = nonce;
    if (!user.name.empty()) c["name"] = user.name;
    // An empty name or email is left out rather than sent as an empty string, as by a provider
    // that does not share it.
    if (!user.email.empty()) {
        c["email"] = user.email;
        c["email_verified"] = user.emailVerified;
    }
    if (user.withPicture) c["picture"] = url() + "/picture.png";
    return c;
}

std::string TestIssuer::Sign(const nlohmann::json& claims, const std::string& kid) const {
    // Held to the end because key points into keys_, which AddKey may change. The claims are
    // signed as given, so a caller can pass expired or altered ones.
    std::lock_guard lock(mu_);
    const Key* key = nullptr;
    for (const auto& k : keys_)
        if (k.kid == kid) key = &k;
    if (!key) throw std::runtime_error("no key " + kid);
    nlohmann::json header = {{"alg", key->alg}, {"typ", "JWT"}, {"kid", kid}};
    // The signature covers exactly this encoded text, so the same string has to be both signed and
    // sent.
    std::string input = Base64UrlEncode(header.dump()) + "." + Base64UrlEncode(claims.dump());
    return input + "." + Base64UrlEncode(Signature(*key, input));
}

std::string TestIssuer::AuthorizeUrl(const std::string& redirectUri, const std::string& state,
                                     const std::string& challenge, const std::string& nonce) const {
    return url() + "/authorize?response_type=code&client_id=" + QueryEscape(clientId_) +
           "&redirect_uri=" + QueryEscape(redirectUri) + "&scope=openid%20profile%20email&state=" + QueryEscape(state) +
           "&code_challenge=" + QueryEscape(challenge) + "&code_challenge_method=S256&nonce=" + QueryEscape(nonce);
}

void TestIssuer::Routes() {
    // Returns true when it has already answered with 503, in which case the handler must return at
    // once. down is read on each request, so an outage can begin and end while the server runs.
    auto unavailable = [this](httplib::Response& res) {
        if (!down) return false;
        res.status = 503;
        res.set_content("{\"error\":\"temporarily_unavailable\"}", "application/json");
        return true;
    };
    server_.Get("/.well-known/openid-configuration", [this, unavailable](const httplib::Request&, httplib::Response& res) {
        if (unavailable(res)) return;
        nlohmann::json d = {{"issuer", url()},
                            {"authorization_endpoint", url() + "/authorize"},
                            {"token_endpoint", url() + "/token"},
                            {"jwks_uri", url() + "/jwks"},
                            {"response_types_supported", {"code"}},
                            {"code_challenge_methods_supported", {"S256"}},
                            {"id_token_signing_alg_values_supported", {"RS256", "ES256"}}};
        res.set_header("Cache-Control", "max-age=3600");
        res.set_content(d.dump(), "application/json");
    });
    server_.Get("/jwks", [this, unavailable](const httplib::Request&, httplib::Response& res) {
        if (unavailable(res)) return;
        // Counts the fetches that are answered with keys; those refused during an outage are not
        // included.
        ++keyFetches;
        nlohmann::json set = {{"keys", nlohmann::json::array()}};
        {
            std::lock_guard lock(mu_);
            for (const auto& k : keys_)
                if (k.published) set["keys"].push_back(Jwk(k));
        }
        res.set_header("Cache-Control", "max-age=3600");
        res.set_content(set.dump(), "application/json");
    });
    // Signs the test user in at once: no page, straight back with a code.
    server_.Get("/authorize", [this, unavailable](const httplib::Request& req, httplib::Response& res) {
        if (unavailable(res)) return;
        const std::string redirect = req.get_param_value("redirect_uri");
        const std::string state = req.get_param_value("state");
        // A bad request is answered here with 400 and not sent back to the redirect address.
        if (req.get_param_value("client_id") != clientId_ || redirect.empty() ||
            req.get_param_value("code_challenge_method") != "S256" || req.get_param_value("response_type") != "code") {
            res.status = 400;
            res.set_content("bad authorization request", "text/plain");
            return;
        }
        const char* sep = redirect.find('?') == std::string::npos ? "?" : "&";
        // Refusal travels back through the redirect with the caller's state, and no code is
        // stored.
        if (refuseConsent) {
            res.set_redirect(redirect + sep + "error=access_denied&state=" + QueryEscape(state));
            return;
        }
        std::string code = "code-" + std::to_string(nowMs_()) + "-" + std::to_string(reinterpret_cast<uintptr_t>(&req) & 0xffff);
        {
            std::lock_guard lock(mu_);
            // The number of codes stored so far tells apart codes made in the same millisecond. It
            // is read under the same lock as the insertion, so two requests cannot see the same
            // count.
            code += "-" + std::to_string(codes_.size());
            codes_[code] = {redirect, req.get_param_value("code_challenge"), req.get_param_value("nonce"),
                            nowMs_() + codeLifetimeMs, false};
        }
        res.set_redirect(redirect + sep + "code=" + QueryEscape(code) + "&state=" + QueryEscape(state));
    });
    server_.Post("/token", [this, unavailable](const httplib::Request& req, httplib::Response& res) {
        if (unavailable(res)) return;
        // Returns nothing, so "return grant(...)" sends the error and leaves the handler in one
        // step.
        auto grant = [&res](const char* error, int status = 400) {
            res.status = status;
            res.set_content(nlohmann::json{{"error", error}}.dump(), "application/json");
        };
        // An empty secret means a public client, which PKCE alone ties to its code. Otherwise the
        // Basic header must match exactly.
        if (!clientSecret_.empty()) {
            std::string expected = "Basic " + cloud::oidc::Base64Encode(clientId_ + ":" + clientSecret_);
            if (req.get_header_value("Authorization") != expected) return grant("invalid_client", 401);
        }
        if (req.get_param_value("grant_type") != "authorization_code" ||
            req.get_param_value("client_id") != clientId_)
            return grant("invalid_request");
        Code code;
        {
            std::lock_guard lock(mu_);
            auto it = codes_.find(req.get_param_value("code"));
            // Check and marking share one lock, so of two simultaneous requests with the same code
            // just one succeeds. A code is already refused at the very millisecond of expiresAt.
            if (it == codes_.end() || it->second.used || it->second.expiresAt <= nowMs_()) return grant("invalid_grant");
            // Marked before the redirect address and verifier are compared, so a failed attempt
            // uses the code up as well.
            it->second.used = true;
            code = it->second;
        }
        if (code.redirectUri != req.get_param_value("redirect_uri") ||
            PkceChallenge(req.get_param_value("code_verifier")) != code.challenge)
            return grant("invalid_grant");
        // The nonce stored by /authorize returns inside the token, tying it to that sign-in. The
        // block above has released mu_ by now, as Sign takes it itself.
        nlohmann::json answer = {{"access_token", "at-unused"}, {"token_type", "Bearer"}, {"expires_in", 600},
                                 {"id_token", Sign(Claims(code.nonce))}};
        res.set_content(answer.dump(), "application/json");
    });
    // A 2 x 1 PNG, red then blue: the service must crop it to a square and re-encode.
    server_.Get("/picture.png", [unavailable](const httplib::Request&, httplib::Response& res) {
        if (unavailable(res)) return;
        static const unsigned char png[] = {
            0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
            0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x7b, 0x40, 0xe8,
            0xdd, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0x00, 0x04,
            0xff, 0x01, 0x07, 0x00, 0x01, 0xff, 0xe2, 0x23, 0x9e, 0x59, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45,
            0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
        // The size is passed because the image contains zero bytes, at which a string built from
        // the pointer alone would end.
        res.set_content(std::string(reinterpret_cast<const char*>(png), sizeof png), "image/png");
    });
}

}  // namespace cloudtest
