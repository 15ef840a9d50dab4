/*
 * Packs a sign-in's fields into one line of text and reads them back, and makes the random and
 * hashed values such a sign-in needs. Writing goes from fields to JSON to unpadded Base64url
 * behind a prefix, and reading undoes these steps, giving up at the first that fails. The random
 * text and the PKCE challenge use the same encoder, so they need no escaping in a URL.
 */
#include "platform/services/client/OidcCredential.h"

#include <openssl/rand.h>
#include <openssl/sha.h>

#include <nlohmann/json.hpp>

namespace services {
namespace {

constexpr const char* kPrefix = "oidc:";
constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The byte "f" (01100110) gives 25 for its first six bits, "Z"; the remaining "10" is filled up
// with zeros to 32, "g". The result is "Zg", without padding.
std::string Encode(const std::string& bytes) {
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(acc >> bits) & 63];
        }
    }
    if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 63];
    return out;
}

std::optional<std::string> Decode(const std::string& text) {
    std::string out;
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        // The length of 64 leaves out the terminating zero, so a zero byte in the text is refused,
        // as is "=" padding.
        const char* at = std::char_traits<char>::find(kAlphabet, 64, c);
        if (!at) return std::nullopt;
        acc = (acc << 6) | static_cast<unsigned>(at - kAlphabet);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xff);
        }
    }
    // Leftover bits are dropped: "Zg" holds twelve, of which eight make the byte and four are
    // filler.
    return out;
}

}  // namespace

std::string OidcCredential::ToTokenText() const {
    nlohmann::json j = {{"provider", provider}, {"code", code}, {"codeVerifier", codeVerifier},
                        {"redirectUri", redirectUri}, {"nonce", nonce}};
    // With `replace`, bytes that are not valid UTF-8 become replacement characters, where dump
    // would otherwise throw.
    return kPrefix + Encode(j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

std::optional<OidcCredential> OidcCredential::FromTokenText(const std::string& text) {
    if (text.rfind(kPrefix, 0) != 0 || text.size() > 16 * 1024) return std::nullopt;
    // 5 is the length of kPrefix; the two must change together.
    auto bytes = Decode(text.substr(5));
    if (!bytes) return std::nullopt;
    // Parsing without exceptions gives a discarded value for bad JSON, which is_object then turns
    // away.
    auto j = nlohmann::json::parse(*bytes, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    auto get = [&j](const char* name) {
        auto it = j.find(name);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    // The values follow the order in which the struct declares its fields. A missing or non-string
    // field becomes empty, and only provider and code are required.
    OidcCredential c{get("provider"), get("code"), get("codeVerifier"), get("redirectUri"), get("nonce")};
    if (c.provider.empty() || c.code.empty()) return std::nullopt;
    return c;
}

// 32 bytes become 43 characters. The result is empty when the random generator fails, so callers
// have to check for that.
std::string RandomUrlText() {
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1) return "";
    return Encode(std::string(reinterpret_cast<char*>(bytes), sizeof bytes));
}

// Hashes the verifier's text as it is sent, not the bytes it encodes.
std::string PkceS256(const std::string& verifier) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest);
    return Encode(std::string(reinterpret_cast<char*>(digest), sizeof digest));
}

std::string QueryEscape(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    // Unsigned, so that bytes above 127 index `hex` correctly: "é" in UTF-8 becomes "%C3%A9". A
    // space becomes "%20", not "+".
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace services
