#pragma once
#include <string>

#include "platform/engine/Image.h"

namespace preview {

// Writes an RGBA PNG (stored deflate blocks: big but needs no library).
// Returns false when the file cannot be written.
bool WritePng(const std::string& path, const engine::Image& image);

}  // namespace preview
