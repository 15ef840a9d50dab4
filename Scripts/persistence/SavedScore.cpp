/*
 * Converts a score to encrypted text and back through the save-text cipher. Decryption alone does
 * not make a score: the plain text must also pass ParseDigits, so a cipher failure and a malformed
 * number return different errors.
 */
#include "Scripts/persistence/SavedScore.h"

#include <charconv>
#include <optional>

#include "Scripts/persistence/SaveTextCipher.h"

std::optional<int32_t> SavedScore::ParseDigits(std::string_view digits) {
    constexpr size_t kMaxDigits = 10;
    if (digits.empty() || digits.size() > kMaxDigits) return std::nullopt;
    // from_chars would accept a leading minus, so this loop is what rejects "-5".
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    int32_t value = 0;
    // Ten digits can still overflow: 2147483647 parses, 2147483648 sets ec.
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

Outcome<std::string> SavedScore::Encrypt(int32_t score, std::string_view password) {
    return SaveTextCipher::Encrypt(std::to_string(score), password);
}

Outcome<int32_t> SavedScore::Decrypt(std::string_view saveText, std::string_view password) {
    Outcome<std::string> digits = SaveTextCipher::Decrypt(saveText, password);
    if (!digits) return digits.error();
    const std::optional<int32_t> score = ParseDigits(digits.value());
    if (!score) return PersistError{PersistErrorCode::BadScore, "saved score is not a decimal integer"};
    return *score;
}
