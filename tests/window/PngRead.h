#pragma once
// Reads a PNG back into an engine image (ARGB), for checking screenshots.
#include <string>

#include "platform/engine/Image.h"

namespace windowtest {

// An empty image (and the reason) when the file is not a readable PNG.
engine::Image ReadPng(const std::string& path, std::string* error = nullptr);

}  // namespace windowtest
