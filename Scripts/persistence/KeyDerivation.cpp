/*
 * Derives a key of the requested length with OpenSSL's PBKDF2, returning an empty vector on
 * refused input or library failure.
 */
#include "Scripts/persistence/KeyDerivation.h"

#include <climits>
#include <openssl/evp.h>

std::vector<uint8_t> KeyDerivation::Pbkdf2HmacSha1(std::string_view password, std::span<const uint8_t> salt,
                                                   int iterations, size_t length) {
    // OpenSSL takes these sizes as int, so larger ones are refused before the casts could change
    // them.
    if (password.size() > INT_MAX || salt.size() > INT_MAX || length > INT_MAX || iterations < 1) return {};
    std::vector<uint8_t> key(length);
    const int ok = PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt.data(),
                                          static_cast<int>(salt.size()), iterations, static_cast<int>(length),
                                          key.data());
    if (ok != 1) return {};
    return key;
}
