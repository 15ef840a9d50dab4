#pragma once
// Strict UTF-8 check (no overlong forms, no surrogates, nothing past U+10FFFF).
#include <string_view>

class Utf8 {
public:
    static bool IsValid(std::string_view text);
};
