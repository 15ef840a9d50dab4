/*
 * Turns JSON Web Keys into OpenSSL public keys, and compact tokens into parts that can be checked
 * against them. ParseKeySet sends each entry to RsaKey or EcKey, which both finish in FromParams,
 * and keeps the entries that gave a key. SplitToken only decodes: its header and payload prove
 * nothing until VerifySignature has returned true for the token's signingInput and signature.
 * Choosing which key to check with is left to the caller.
 */
#include "cloud/oidc/SigningKeys.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ecdsa.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include "cloud/oidc/Base64Url.h"

namespace cloud::oidc {
namespace {

// Tested on the encoded text, before any of it is decoded or parsed.
constexpr size_t kMaxTokenBytes = 16 * 1024;
constexpr int kMinRsaBits = 2048;

struct BnFree {
    void operator()(BIGNUM* b) const { BN_free(b); }
};
using Bn = std::unique_ptr<BIGNUM, BnFree>;

// Absent, not a string and not Base64url all give the same nullopt, so callers need one test per
// member.
std::optional<std::string> Member(const nlohmann::json& jwk, const char* name) {
    auto it = jwk.find(name);
    if (it == jwk.end() || !it->is_string()) return std::nullopt;
    return Base64UrlDecode(it->get<std::string>());
}

// Reads the bytes as an unsigned big-endian number: 01 00 01 gives 65537. Null when OpenSSL cannot
// allocate it.
Bn ToBn(const std::string& bytes) {
    return Bn(BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), nullptr));
}

// `bld` stays the caller's to free; the params and the context are freed here, and both frees
// accept null. Any failure leaves `key` null, which is the one thing tested at the end.
std::shared_ptr<EVP_PKEY> FromParams(const char* type, OSSL_PARAM_BLD* bld) {
    OSSL_PARAM* params = OSSL_PARAM_BLD_to_param(bld);
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, type, nullptr);
    EVP_PKEY* key = nullptr;
    if (params && ctx && EVP_PKEY_fromdata_init(ctx) == 1) EVP_PKEY_fromdata(ctx, &key, EVP_PKEY_PUBLIC_KEY, params);
    EVP_PKEY_CTX_free(ctx);
    OSSL_PARAM_free(params);
    return key ? std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free) : nullptr;
}

std::shared_ptr<EVP_PKEY> RsaKey(const nlohmann::json& jwk) {
    auto n = Member(jwk, "n"), e = Member(jwk, "e");
    if (!n || !e || n->empty() || e->empty() || e->size() > 8) return nullptr;
    Bn bn(ToBn(*n)), be(ToBn(*e));
    // The bits are counted on the number, so leading zero bytes in `n` cannot lift a short modulus
    // over the minimum.
    if (!bn || !be || BN_num_bits(bn.get()) < kMinRsaBits || BN_num_bits(bn.get()) > 8192) return nullptr;
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    std::shared_ptr<EVP_PKEY> key;
    if (bld && OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_N, bn.get()) == 1 &&
        OSSL_PARAM_BLD_push_BN(bld, OSSL_PKEY_PARAM_RSA_E, be.get()) == 1)
        key = FromParams("RSA", bld);
    OSSL_PARAM_BLD_free(bld);
    return key;
}

std::shared_ptr<EVP_PKEY> EcKey(const nlohmann::json& jwk) {
    if (jwk.value("crv", "") != "P-256") return nullptr;
    auto x = Member(jwk, "x"), y = Member(jwk, "y");
    if (!x || !y || x->size() != 32 || y->size() != 32) return nullptr;
    // An uncompressed point: the 04 marker, then x and y, 1 + 32 + 32 = 65 bytes. The builder
    // keeps only pointers to `point` and `group`, so both must live until FromParams has run.
    std::string point = "\x04" + *x + *y;
    OSSL_PARAM_BLD* bld = OSSL_PARAM_BLD_new();
    std::shared_ptr<EVP_PKEY> key;
    char group[] = "prime256v1";
    if (bld && OSSL_PARAM_BLD_push_utf8_string(bld, OSSL_PKEY_PARAM_GROUP_NAME, group, 0) == 1 &&
        OSSL_PARAM_BLD_push_octet_string(bld, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()) == 1)
        key = FromParams("EC", bld);
    OSSL_PARAM_BLD_free(bld);
    // fromdata does not check that the point is on the curve.
    if (key) {
        EVP_PKEY_CTX* check = EVP_PKEY_CTX_new(key.get(), nullptr);
        // A check that could not be set up counts as failed, so the key is dropped then too.
        bool ok = check && EVP_PKEY_public_check(check) == 1;
        EVP_PKEY_CTX_free(check);
        if (!ok) key.reset();
    }
    return key;
}

std::optional<nlohmann::json> JsonObject(const std::string& part) {
    auto bytes = Base64UrlDecode(part);
    if (!bytes) return std::nullopt;
    // With exceptions turned off, bad JSON comes back as a discarded value instead of a throw.
    auto j = nlohmann::json::parse(*bytes, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// ES256 signatures travel as r || s, 32 bytes each; OpenSSL checks DER.
std::optional<std::string> EcdsaDer(const std::string& raw) {
    if (raw.size() != 64) return std::nullopt;
    ECDSA_SIG* sig = ECDSA_SIG_new();
    BIGNUM* r = BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()), 32, nullptr);
    BIGNUM* s = BN_bin2bn(reinterpret_cast<const unsigned char*>(raw.data()) + 32, 32, nullptr);
    // Once set0 succeeds, `sig` owns r and s and frees them itself; only on this failure path are
    // they still ours.
    if (!sig || !r || !s || ECDSA_SIG_set0(sig, r, s) != 1) {
        BN_free(r);
        BN_free(s);
        ECDSA_SIG_free(sig);
        return std::nullopt;
    }
    unsigned char* der = nullptr;
    // Given a null pointer, OpenSSL allocates the DER buffer, which is why it is released with
    // OPENSSL_free after the copy.
    int len = i2d_ECDSA_SIG(sig, &der);
    ECDSA_SIG_free(sig);
    if (len <= 0) return std::nullopt;
    std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(len));
    OPENSSL_free(der);
    return out;
}

}  // namespace

std::vector<SigningKey> ParseKeySet(const nlohmann::json& set) {
    std::vector<SigningKey> keys;
    if (!set.is_object() || !set.contains("keys") || !set["keys"].is_array()) return keys;
    for (const auto& jwk : set["keys"]) {
        if (!jwk.is_object() || !jwk.contains("kid") || !jwk["kid"].is_string()) continue;
        if (jwk.contains("use") && jwk["use"] != "sig") continue;
        const std::string kty = jwk.value("kty", "");
        std::string alg = jwk.contains("alg") && jwk["alg"].is_string() ? jwk["alg"].get<std::string>() : "";
        // The key starts null and stays so for an unsupported pair, such as RSA with "PS256", and
        // the entry is then dropped. A missing `alg` is filled in from `kty`. Entries sharing a
        // `kid` are all kept, in the set's order.
        SigningKey k{jwk["kid"].get<std::string>(), "", nullptr};
        if (kty == "RSA" && (alg.empty() || alg == "RS256")) {
            k.alg = "RS256";
            k.key = RsaKey(jwk);
        } else if (kty == "EC" && (alg.empty() || alg == "ES256")) {
            k.alg = "ES256";
            k.key = EcKey(jwk);
        }
        if (k.key) keys.push_back(std::move(k));
    }
    return keys;
}

// Exactly two dots are accepted. For "aa.bb.cc" a is 2 and b is 5, so the signing input is
// "aa.bb". It is cut from the text as sent, since the signature covers those bytes and JSON
// written out again could differ.
std::optional<SignedToken> SplitToken(const std::string& compact) {
    if (compact.empty() || compact.size() > kMaxTokenBytes) return std::nullopt;
    const auto a = compact.find('.');
    if (a == std::string::npos) return std::nullopt;
    const auto b = compact.find('.', a + 1);
    if (b == std::string::npos || compact.find('.', b + 1) != std::string::npos) return std::nullopt;
    auto header = JsonObject(compact.substr(0, a));
    auto payload = JsonObject(compact.substr(a + 1, b - a - 1));
    auto sig = Base64UrlDecode(compact.substr(b + 1));
    if (!header || !payload || !sig || sig->empty()) return std::nullopt;
    return SignedToken{std::move(*header), std::move(*payload), compact.substr(0, b), std::move(*sig)};
}

// The algorithm comes from the key, not from the token's header. `key.key` must be set, as it is
// in every key ParseKeySet returns.
bool VerifySignature(const SigningKey& key, const std::string& input, const std::string& sig) {
    std::string der;
    if (key.alg == "ES256") {
        auto d = EcdsaDer(sig);
        if (!d) return false;
        der = std::move(*d);
    } else if (key.alg != "RS256") {
        return false;
    }
    const std::string& checked = key.alg == "ES256" ? der : sig;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // Only 1 means a valid signature; 0 and negative results both count as a refusal.
    bool ok = ctx && EVP_DigestVerifyInit(ctx, nullptr, EVP_sha256(), nullptr, key.key.get()) == 1 &&
              EVP_DigestVerify(ctx, reinterpret_cast<const unsigned char*>(checked.data()), checked.size(),
                               reinterpret_cast<const unsigned char*>(input.data()), input.size()) == 1;
    EVP_MD_CTX_free(ctx);
    return ok;
}

}  // namespace cloud::oidc
