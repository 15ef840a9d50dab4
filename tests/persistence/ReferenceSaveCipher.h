#pragma once
// The save-text cipher built only from outside parts: libmcrypt's
// "rijndael-256" in CBC mode, OpenSSL's PBKDF2 and Base64. It stands in for
// the builds that wrote the existing files, and for the benchmark baseline.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace reference {

using Bytes = std::vector<uint8_t>;

// Raw CBC over whole blocks (no padding), key and vector 32 bytes each.
Bytes McryptCbcEncrypt(const Bytes& key, const Bytes& iv, const Bytes& plain);
Bytes McryptCbcDecrypt(const Bytes& key, const Bytes& iv, const Bytes& cipher);

// The whole text form with a chosen salt and vector, and its inverse.
std::string Encrypt(std::string_view text, std::string_view password, const Bytes& salt, const Bytes& iv);
std::optional<std::string> Decrypt(std::string_view text, std::string_view password);

}  // namespace reference
