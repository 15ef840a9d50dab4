#pragma once
// PBKDF2 with HMAC-SHA1 (RFC 8018), the save format's password-to-key step.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

class KeyDerivation {
public:
    // The iteration count the save files were written with; it is part of the format.
    static constexpr int kSaveIterations = 1000;

    // Empty result when the library refuses (out of memory, absurd sizes).
    static std::vector<uint8_t> Pbkdf2HmacSha1(std::string_view password, std::span<const uint8_t> salt,
                                               int iterations, size_t length);
};
