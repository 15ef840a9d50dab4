#pragma once
// The carried score inside a SaveGame: its decimal digits through the
// save-text cipher on their own (always 96 bytes, 128 Base64 characters).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Scripts/persistence/Outcome.h"

class SavedScore {
public:
    static Outcome<std::string> Encrypt(int32_t score, std::string_view password);
    // Fails unless the text decrypts to 1 to 10 decimal digits that fit a
    // 32-bit signed integer. No sign, no spaces: we never wrote any.
    static Outcome<int32_t> Decrypt(std::string_view saveText, std::string_view password);

    static std::optional<int32_t> ParseDigits(std::string_view digits);
};
