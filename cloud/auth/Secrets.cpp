/*
 * Draws tokens and ids from libsodium's random source and hashes secrets to hex; each function
 * initialises the library itself, so callers need no set-up call.
 */
#include "cloud/auth/Secrets.h"

#include <sodium.h>

#include <cstdlib>

namespace cloud {
namespace {

// sodium_init is idempotent and thread-safe; it must run before randombytes.
void EnsureSodium() {
    if (sodium_init() < 0) std::abort();
}

}  // namespace

std::string NewSecretToken() {
    EnsureSodium();
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    // The macro's length includes the closing zero byte, which lets `out` be returned as a C
    // string.
    char out[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(out, sizeof out, raw, sizeof raw, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    sodium_memzero(raw, sizeof raw);
    return out;
}

std::string NewUserId() {
    EnsureSodium();
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string id(28, 'A');
    // A random byte modulo 62 would favour the first eight characters (256 = 4 * 62 + 8);
    // randombytes_uniform has no such bias.
    for (auto& c : id) c = kAlphabet[randombytes_uniform(62)];
    return id;
}

std::string HashSecret(std::string_view secret) {
    EnsureSodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(secret.data()), secret.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace cloud
