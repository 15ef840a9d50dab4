#pragma once
// The digit sprite display: a one-character text "0" to "9" picks one of ten
// digit sprites and sets it on the target; any other text leaves it as it was.
#include <array>
#include <string_view>

#include "platform/engine/Rendering.h"

namespace engine {

// numbers[d] is the sprite of digit d. Returns true when the target changed.
inline bool ShowDigit(std::string_view text, const std::array<SpriteId, 10>& numbers, SpriteId& target) {
    if (text.size() != 1 || text[0] < '0' || text[0] > '9') return false;
    target = numbers[static_cast<size_t>(text[0] - '0')];
    return true;
}

}  // namespace engine
