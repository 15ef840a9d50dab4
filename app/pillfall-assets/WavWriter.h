#pragma once
#include <string>

#include "platform/engine/AudioClip.h"

namespace preview {

// Writes 16-bit PCM WAV. Returns false when the file cannot be written.
bool WriteWav(const std::string& path, const engine::AudioClip& clip);

}  // namespace preview
