#pragma once
// Writes an engine image as an RGBA PNG. The file appears whole or not at
// all (written beside it, then renamed). Returns false with a reason.
#include <string>

#include "platform/engine/Image.h"

namespace sdl {

bool WritePng(const std::string& path, const engine::Image& image, std::string* error = nullptr);

}  // namespace sdl
