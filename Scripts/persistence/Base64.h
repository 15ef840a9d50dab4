#pragma once
// Standard Base64 (RFC 4648 alphabet with "+" and "/", "=" padding, no line
// breaks), the outer layer of a save text. Decoding is strict: whitespace,
// other alphabets and misplaced padding are refused, since every text we ever
// wrote is canonical and anything else did not come from us.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class Base64 {
public:
    static std::string Encode(std::span<const uint8_t> bytes);
    static std::optional<std::vector<uint8_t>> Decode(std::string_view text);
};
