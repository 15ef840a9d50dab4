#pragma once
// Writes an engine image as a PNG. The file appears whole or not at all
// (written beside it, then renamed). Returns false with a reason.
#include <string>

#include "platform/engine/Image.h"

namespace sdl {

struct PngStyle {
    bool alpha = true;     // RGBA; false drops the alpha channel (RGB)
    // A screenshot is written once and read by a test or a person: fast
    // deflate, rows unfiltered. Smallest tries every filter at the best level,
    // for pictures kept in the repository.
    bool smallest = false;
};

bool WritePng(const std::string& path, const engine::Image& image, std::string* error = nullptr,
              const PngStyle& style = {});

}  // namespace sdl
