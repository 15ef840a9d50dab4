/*
 * Encrypts and decrypts save texts with libmcrypt and OpenSSL alone. Encrypt pads the text,
 * derives a key from password and salt, and returns Base64 of salt, vector and body in that order.
 * Decrypt cuts the same layout apart, derives the key again from the salt it finds, and gives
 * nullopt for a text that does not fit.
 */
#include "ReferenceSaveCipher.h"

#include <mcrypt.h>
#include <openssl/evp.h>
#include <stdexcept>

namespace reference {

namespace {

Bytes RunMcrypt(const Bytes& key, const Bytes& iv, Bytes data, bool encrypt) {
    MCRYPT td = mcrypt_module_open(const_cast<char*>("rijndael-256"), nullptr, const_cast<char*>("cbc"), nullptr);
    if (td == MCRYPT_FAILED) throw std::runtime_error("libmcrypt has no rijndael-256");
    // mcrypt_generic_init takes non-const pointers, so it gets copies.
    Bytes k = key;
    Bytes v = iv;
    if (mcrypt_generic_init(td, k.data(), static_cast<int>(k.size()), v.data()) < 0) {
        mcrypt_module_close(td);
        throw std::runtime_error("libmcrypt refused the key");
    }
    // The cipher works in place on whole 32-byte blocks, so the caller pads first.
    const int n = static_cast<int>(data.size());
    if (encrypt) {
        mcrypt_generic(td, data.data(), n);
    } else {
        mdecrypt_generic(td, data.data(), n);
    }
    mcrypt_generic_deinit(td);
    mcrypt_module_close(td);
    return data;
}

Bytes DeriveKey(std::string_view password, const uint8_t* salt) {
    Bytes key(32);
    // Reads 32 bytes of salt whatever the caller holds; changing the 1000 rounds changes each key.
    PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()), salt, 32, 1000, 32, key.data());
    return key;
}

}  // namespace

Bytes McryptCbcEncrypt(const Bytes& key, const Bytes& iv, const Bytes& plain) {
    return RunMcrypt(key, iv, plain, true);
}

Bytes McryptCbcDecrypt(const Bytes& key, const Bytes& iv, const Bytes& cipher) {
    return RunMcrypt(key, iv, cipher, false);
}

std::string Encrypt(std::string_view text, std::string_view password, const Bytes& salt, const Bytes& iv) {
    Bytes padded(text.begin(), text.end());
    // Padding is 1 to 32 bytes, each holding the count: 5 bytes of text get 27, and 32 get a full
    // extra block.
    const size_t pad = 32 - padded.size() % 32;
    padded.insert(padded.end(), pad, static_cast<uint8_t>(pad));
    const Bytes body = McryptCbcEncrypt(DeriveKey(password, salt.data()), iv, padded);

    Bytes all = salt;
    all.insert(all.end(), iv.begin(), iv.end());
    all.insert(all.end(), body.begin(), body.end());
    // The extra byte is for the NUL that EVP_EncodeBlock writes; the resize drops it.
    std::string out(4 * ((all.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), all.data(), static_cast<int>(all.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

std::optional<std::string> Decrypt(std::string_view text, std::string_view password) {
    if (text.size() % 4 != 0) return std::nullopt;
    Bytes all(text.size() / 4 * 3);
    const int n = EVP_DecodeBlock(all.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    if (n < 0) return std::nullopt;
    size_t size = static_cast<size_t>(n);
    // EVP_DecodeBlock counts '=' as data: 128 bytes come back as 129 until the one '=' is taken
    // off.
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --size;
    all.resize(size);
    // The minimum is salt, vector and one block, so plain.back() below has a byte to read.
    if (all.size() < 96 || (all.size() - 64) % 32 != 0) return std::nullopt;

    const Bytes salt(all.begin(), all.begin() + 32);
    const Bytes iv(all.begin() + 32, all.begin() + 64);
    const Bytes body(all.begin() + 64, all.end());
    Bytes plain = McryptCbcDecrypt(DeriveKey(password, salt.data()), iv, body);
    // A wrong password usually ends here, as padding that does not add up.
    const uint8_t pad = plain.back();
    if (pad == 0 || pad > 32) return std::nullopt;
    for (size_t i = plain.size() - pad; i < plain.size(); ++i) {
        if (plain[i] != pad) return std::nullopt;
    }
    return std::string(plain.begin(), plain.end() - pad);
}

}  // namespace reference
