#pragma once
// Sound data in memory: interleaved 32-bit float samples in [-1, 1].
// Synthesized clips (Assets/) come in this form; the mixer plays them.
//
// A clip may also be known by its length alone: a headless run plays nothing,
// so it keeps no samples, and the window's music is rendered after its first
// frame. The mixer steps through such a clip as through silence, so a track
// ends at the same moment whether its samples exist or not.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// Samples that arrive after the clip is shared: written once by the thread
// that made them, read by the mixer from then on.
class LateSamples {
public:
    // Null until published.
    const float* data() const { return ready_.load(std::memory_order_acquire) ? samples_.data() : nullptr; }
    bool ready() const { return ready_.load(std::memory_order_acquire); }
    // Once only, with exactly frames * channels samples of the clip.
    void Publish(std::vector<float> samples) {
        samples_ = std::move(samples);
        ready_.store(true, std::memory_order_release);
    }
    // Set by the mixer when a source plays the clip before its samples exist,
    // so whoever renders them can do that one first.
    void Want() const { wanted_.store(true, std::memory_order_relaxed); }
    bool wanted() const { return wanted_.load(std::memory_order_relaxed); }
    size_t bytes() const { return ready() ? samples_.capacity() * sizeof(float) : 0; }

private:
    std::vector<float> samples_;
    std::atomic<bool> ready_{false};
    mutable std::atomic<bool> wanted_{false};
};

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 2;
    std::vector<float> samples;  // interleaved, frames * channels
    // The length in frames of a clip without samples of its own.
    size_t lengthFrames = 0;
    // Where its samples come from later, if they do.
    std::shared_ptr<LateSamples> late;

    size_t frames() const {
        if (channels <= 0) return 0;
        return samples.empty() ? lengthFrames : samples.size() / static_cast<size_t>(channels);
    }
    double lengthSeconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
    // The interleaved samples, or null while there are none (yet).
    const float* sampleData() const {
        if (!samples.empty()) return samples.data();
        return late ? late->data() : nullptr;
    }
};

}  // namespace engine
