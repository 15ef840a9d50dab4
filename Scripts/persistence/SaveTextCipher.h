#pragma once
// The save-text cipher: what protects the save files, the user data file, the
// saved score and the cloud copy of a save.
//
//   bytes  = salt (32) | vector (32) | Rijndael-256-CBC(PKCS#7(plain)) (32 * k)
//   key    = PBKDF2-HMAC-SHA1(password, salt, 1000 iterations, 32 bytes)
//   text   = Base64(bytes)
//
// Files written by every earlier build must keep decrypting, so nothing here
// may change: not the sizes, not the iteration count, not the padding. Each
// call derives its own key; nothing is cached, by design of the format.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/persistence/Outcome.h"

class SaveTextCipher {
public:
    static constexpr size_t kSaltSize = 32;
    static constexpr size_t kIvSize = 32;
    static constexpr size_t kBlockSize = 32;
    static constexpr size_t kKeySize = 32;
    static constexpr size_t kMinCipherSize = kSaltSize + kIvSize + kBlockSize;

    using Salt = std::array<uint8_t, kSaltSize>;
    using Iv = std::array<uint8_t, kIvSize>;

    // Text forms: UTF-8 text in, Base64 out, and back.
    static Outcome<std::string> Encrypt(std::string_view text, std::string_view password);
    // Decrypt takes the text with one final line break (LF or CRLF) too, as
    // a file written by a shell redirection carries it.
    static std::string_view WithoutFinalLineBreak(std::string_view text);
    static Outcome<std::string> Decrypt(std::string_view text, std::string_view password);

    // Byte forms: the decoded layout, without the Base64 step.
    static Outcome<std::vector<uint8_t>> EncryptBytes(std::span<const uint8_t> plain, std::string_view password);
    static Outcome<std::vector<uint8_t>> DecryptBytes(std::span<const uint8_t> cipher, std::string_view password);

    // The same with a salt and vector chosen by the caller. Only tests and
    // benchmarks want this: a real save always draws fresh ones.
    static Outcome<std::vector<uint8_t>> EncryptBytesWith(std::span<const uint8_t> plain, std::string_view password,
                                                          const Salt& salt, const Iv& iv);

    // Bytes a plain text of n bytes becomes: 64 + 32 * (n / 32 + 1).
    static constexpr size_t CipherSizeFor(size_t plainSize) {
        return kSaltSize + kIvSize + kBlockSize * (plainSize / kBlockSize + 1);
    }
};
