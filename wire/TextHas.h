#pragma once
// A client that tells failures apart by a phrase of the service's text checks
// at compile time that the phrase still stands in it.
#include <string_view>

namespace wire {

constexpr bool TextHas(std::string_view text, std::string_view phrase) {
    return text.find(phrase) != std::string_view::npos;
}

}  // namespace wire
