#include "platform/engine/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <version>

namespace engine {

std::string ShortestText(float value) {
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
    char buffer[48];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec == std::errc()) return std::string(buffer, result.ptr);
#endif
    return ShortestTextByPrintf(value);
}

namespace {

// The decimal digits `d` (no point) of `value`, with the exponent of the first one, as to_chars
// prints them: fixed when that is as short as scientific, else scientific.
std::string Shorter(float value, bool negative, const std::string& d, int exponent, const std::string& scientific) {
    const int digits = static_cast<int>(d.size());
    std::string fixed = negative ? "-" : "";
    if (exponent < 0) {
        fixed += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + d;
    } else if (exponent + 1 >= digits) {
        // A whole number: of the texts this long, the exact one is nearest (to_chars picks it too).
        char whole[48];
        const int n = std::snprintf(whole, sizeof whole, "%.0f", static_cast<double>(value));
        fixed = std::string(whole, static_cast<size_t>(n > 0 ? n : 0));
    } else {
        fixed += d.substr(0, static_cast<size_t>(exponent + 1)) + "." + d.substr(static_cast<size_t>(exponent + 1));
    }
    return fixed.size() <= scientific.size() ? fixed : scientific;
}

}  // namespace

std::string ShortestTextByPrintf(float value) {
    char buffer[48];
    if (!std::isfinite(value)) {
        const int n = std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value));
        return std::string(buffer, static_cast<size_t>(n > 0 ? n : 0));
    }
    // The fewest significant digits that read back as the same float (a float needs at most 9).
    for (int digits = 1; digits <= 9; ++digits) {
        const int n = std::snprintf(buffer, sizeof buffer, "%.*e", digits - 1, static_cast<double>(value));
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) break;
        if (std::strtof(buffer, nullptr) != value && digits < 9) continue;
        const std::string scientific(buffer, static_cast<size_t>(n));
        const bool negative = scientific[0] == '-';
        const size_t e = scientific.find('e');
        std::string mantissa;
        for (size_t i = negative ? 1 : 0; i < e; ++i) {
            if (scientific[i] != '.') mantissa += scientific[i];
        }
        return Shorter(value, negative, mantissa, std::atoi(scientific.c_str() + e + 1), scientific);
    }
    return {};
}

}  // namespace engine
