#pragma once
// A picture a UI image can be drawn as instead of a sprite, when the image
// names it (ui::Image::shader): painted on the CPU from the image's material.
// The engine only carries these; the game says which exist and what they
// paint, and the front end paints and draws them.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Image.h"
#include "platform/engine/Rendering.h"

namespace engine {

struct ImageEffect {
    using Painter = std::function<void(Image& target, const Material& material)>;

    std::string name;
    // The material floats the painter reads; the picture is painted again
    // only when one of them (or the size) changes.
    std::vector<std::string> parameters;
    // Overwrites every pixel of `target`, whatever its size.
    Painter painter;
};

}  // namespace engine
