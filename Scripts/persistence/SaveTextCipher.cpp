/*
 * Turns text into a password-protected save text and back. The bytes are laid out as salt, IV and
 * cipher body, and the whole is written as Base64. The key is derived from the password and the
 * salt, so the reader needs only the password: it takes the salt and IV from the front of the
 * data. Encrypt and Decrypt work on text and lean on the byte versions, which do the padding, the
 * key derivation and the CBC pass. Failures come back as error codes.
 */
#include "Scripts/persistence/SaveTextCipher.h"

#include <algorithm>
#include <cstring>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include "Scripts/persistence/Base64.h"
#include "Scripts/persistence/KeyDerivation.h"
#include "Scripts/persistence/Rijndael256.h"
#include "Scripts/persistence/Utf8.h"

namespace {

// Wipes the derived key when it goes out of scope, whichever way we leave.
class ScopedKey {
public:
    ScopedKey(std::string_view password, std::span<const uint8_t> salt)
        : bytes_(KeyDerivation::Pbkdf2HmacSha1(password, salt, KeyDerivation::kSaveIterations,
                                               SaveTextCipher::kKeySize)) {}
    ~ScopedKey() { OPENSSL_cleanse(bytes_.data(), bytes_.size()); }
    ScopedKey(const ScopedKey&) = delete;
    ScopedKey& operator=(const ScopedKey&) = delete;

    // Has to be checked before key(), which copies all the bytes into a fixed 32-byte array: a
    // short result would leave the rest of the key zero.
    bool ok() const { return bytes_.size() == SaveTextCipher::kKeySize; }
    Rijndael256::Key key() const {
        Rijndael256::Key k{};
        std::copy(bytes_.begin(), bytes_.end(), k.begin());
        return k;
    }

private:
    std::vector<uint8_t> bytes_;
};

PersistError Fail(PersistErrorCode code, std::string message) { return PersistError{code, std::move(message)}; }

template <size_t N>
bool DrawRandom(std::array<uint8_t, N>& out) {
    // RAND_bytes reports success as 1 and may return -1 on failure, so a plain truth test would
    // take that failure for success.
    return RAND_bytes(out.data(), static_cast<int>(N)) == 1;
}

// Length of the plain bytes once the PKCS #7 padding is checked, or none.
std::optional<size_t> UnpaddedSize(std::span<const uint8_t> padded) {
    if (padded.empty()) return std::nullopt;
    const uint8_t count = padded.back();
    // The bounds are checked before the iterators step back by count. A block ending in 5 must end
    // in five bytes of 5, which leaves 27 plain bytes; a count of 32 means the last block is all
    // padding.
    if (count == 0 || count > SaveTextCipher::kBlockSize || count > padded.size()) return std::nullopt;
    const bool uniform = std::all_of(padded.end() - count, padded.end(), [count](uint8_t b) { return b == count; });
    if (!uniform) return std::nullopt;
    return padded.size() - count;
}

}  // namespace

// The same salt and IV give the same output each time. EncryptBytes is the entry that draws fresh
// ones.
Outcome<std::vector<uint8_t>> SaveTextCipher::EncryptBytesWith(std::span<const uint8_t> plain,
                                                               std::string_view password, const Salt& salt,
                                                               const Iv& iv) {
    const ScopedKey key(password, salt);
    if (!key.ok()) return Fail(PersistErrorCode::KeyDerivationFailed, "key derivation failed");

    std::vector<uint8_t> out(CipherSizeFor(plain.size()));
    std::copy(salt.begin(), salt.end(), out.begin());
    std::copy(iv.begin(), iv.end(), out.begin() + kSaltSize);
    const std::span<uint8_t> body(out.data() + kSaltSize + kIvSize, out.size() - kSaltSize - kIvSize);
    // An empty span may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!plain.empty()) std::memcpy(body.data(), plain.data(), plain.size());
    // Each spare byte holds the number of spare bytes: 40 plain bytes in a 64-byte body get 24
    // bytes of 24. The reader refuses a count of 0, so CipherSizeFor must leave at least one spare
    // byte, even when the text fills whole blocks.
    const auto pad = static_cast<uint8_t>(body.size() - plain.size());
    std::fill(body.begin() + static_cast<std::ptrdiff_t>(plain.size()), body.end(), pad);

    Rijndael256::Block chain{};
    std::copy(iv.begin(), iv.end(), chain.begin());
    // Only the body is enciphered, in place; the salt and IV before it stay readable, as
    // DecryptBytes needs them.
    Rijndael256(key.key()).EncryptCbc(chain, body, body);
    return out;
}

Outcome<std::vector<uint8_t>> SaveTextCipher::EncryptBytes(std::span<const uint8_t> plain,
                                                           std::string_view password) {
    Salt salt{};
    Iv iv{};
    // Fresh values for each call make two encryptions of the same text differ. If either draw
    // fails, nothing is enciphered.
    if (!DrawRandom(salt) || !DrawRandom(iv)) {
        return Fail(PersistErrorCode::RandomUnavailable, "the secure random source failed");
    }
    return EncryptBytesWith(plain, password, salt, iv);
}

Outcome<std::vector<uint8_t>> SaveTextCipher::DecryptBytes(std::span<const uint8_t> cipher,
                                                           std::string_view password) {
    // Comes first, because the subspan and first calls below need a length that covers the salt
    // and IV.
    if (cipher.size() < kMinCipherSize) {
        return Fail(PersistErrorCode::TooShort, "save text too short: " + std::to_string(cipher.size()) +
                                                    " bytes, at least 96 needed");
    }
    const std::span<const uint8_t> body = cipher.subspan(kSaltSize + kIvSize);
    // CBC works on whole blocks only. Testing the length here also spares the deliberately slow
    // key derivation for input that cannot be right.
    if (body.size() % kBlockSize != 0) {
        return Fail(PersistErrorCode::PartialBlock, "save text cipher part is not whole 32-byte blocks");
    }
    const ScopedKey key(password, cipher.first(kSaltSize));
    if (!key.ok()) return Fail(PersistErrorCode::KeyDerivationFailed, "key derivation failed");

    Rijndael256::Block iv{};
    std::copy_n(cipher.begin() + kSaltSize, kIvSize, iv.begin());
    std::vector<uint8_t> plain(body.size());
    Rijndael256(key.key()).DecryptCbc(iv, body, plain);
    const std::optional<size_t> size = UnpaddedSize(plain);
    if (!size) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return Fail(PersistErrorCode::BadPadding, "save text does not decrypt (bad padding; wrong password?)");
    }
    plain.resize(*size);
    return plain;
}

Outcome<std::string> SaveTextCipher::Encrypt(std::string_view text, std::string_view password) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    Outcome<std::vector<uint8_t>> cipher = EncryptBytes(std::span(bytes, text.size()), password);
    if (!cipher) return cipher.error();
    return Base64::Encode(cipher.value());
}

// A save text written by a tool into a file ends with the line break of its
// last line (LF or CRLF); one of them is not part of the text.
std::string_view SaveTextCipher::WithoutFinalLineBreak(std::string_view text) {
    // CRLF is tested before LF; the other way round, the "\r" would stay and reach the Base64
    // decoder.
    if (text.ends_with("\r\n")) return text.substr(0, text.size() - 2);
    if (text.ends_with('\n')) return text.substr(0, text.size() - 1);
    return text;
}

Outcome<std::string> SaveTextCipher::Decrypt(std::string_view text, std::string_view password) {
    const std::optional<std::vector<uint8_t>> cipher = Base64::Decode(WithoutFinalLineBreak(text));
    if (!cipher) return Fail(PersistErrorCode::BadBase64, "save text is not valid Base64");
    Outcome<std::vector<uint8_t>> plain = DecryptBytes(*cipher, password);
    if (!plain) return plain.error();
    const std::vector<uint8_t>& bytes = plain.value();
    std::string out(bytes.begin(), bytes.end());
    // A second check after the padding: a wrong password can still yield a last byte of 1, which
    // passes as padding, but the bytes before it are then unlikely to be valid UTF-8.
    if (!Utf8::IsValid(out)) return Fail(PersistErrorCode::NotUtf8, "save text decrypts to bytes that are not UTF-8");
    return out;
}
