/*
 * Converts bytes to Base64 and back through OpenSSL's block functions. Decode first checks the
 * text's shape and counts its padding, then uses that count to trim the decoded bytes.
 */
#include "Scripts/persistence/Base64.h"

#include <openssl/evp.h>

namespace {

bool IsAlphabet(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

// Length a multiple of 4, alphabet characters only, then at most two "=" at the end.
bool IsCanonicalShape(std::string_view text, size_t& padding) {
    if (text.size() % 4 != 0) return false;
    padding = 0;
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
    // Stops short of the counted padding, so any other "=" fails the alphabet test; "A=B=" is
    // refused at its second character.
    for (size_t i = 0; i + padding < text.size(); ++i) {
        if (!IsAlphabet(text[i])) return false;
    }
    return true;
}

}  // namespace

std::string Base64::Encode(std::span<const uint8_t> bytes) {
    // Four characters per started group of three bytes: 4 bytes give 4 * (6 / 3) = 8.
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    if (bytes.empty()) return out;
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(written));
    return out;
}

std::optional<std::vector<uint8_t>> Base64::Decode(std::string_view text) {
    size_t padding = 0;
    if (!IsCanonicalShape(text, padding)) return std::nullopt;
    std::vector<uint8_t> out(3 * (text.size() / 4));
    if (text.empty()) return out;
    // The shape check above leaves OpenSSL nothing to be lenient about.
    const int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (written < 0 || static_cast<size_t>(written) != out.size()) return std::nullopt;
    // OpenSSL decodes "=" as zero bits and still counts three bytes per group, so "TQ==" yields 3
    // bytes, of which 2 are dropped.
    out.resize(out.size() - padding);
    return out;
}
