#pragma once
// Sound data in memory: interleaved 32-bit float samples in [-1, 1].
// Synthesized clips (Assets/) come in this form; the mixer plays them.
#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 2;
    std::vector<float> samples;  // interleaved, frames * channels

    size_t frames() const { return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0; }
    double lengthSeconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
};

}  // namespace engine
