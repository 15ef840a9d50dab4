#pragma once
// Sound data in memory: interleaved 32-bit float samples in [-1, 1].
// Synthesized clips (Assets/) come in this form; the mixer plays them.
//
// A clip may also be known by its length alone: a headless run plays nothing,
// so it keeps no samples (and samples made elsewhere may arrive later). The
// mixer steps through such a clip as through silence, so a track ends at the
// same moment whether its samples exist or not.
//
// Or a clip may be a stream: its samples are made as they are played, a few
// thousand frames at a time, so a long piece of music costs kilobytes, not
// megabytes. The mixer asks the stream for the frames it reaches.
#include <algorithm>
#include <atomic>
#include <cstddef>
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

// What makes a streamed clip's samples. Reads usually follow one another; a
// read that does not continue the last one is a jump, which the maker handles
// as it can (a synthesizer restarts its notes there). Frame 0 right after the
// last frame continues the sound round the loop.
class SampleMaker {
public:
    virtual ~SampleMaker() = default;
    // Writes frames [first, first + count) of the clip, interleaved, into `out`.
    // Always inside the clip.
    virtual void Make(size_t first, size_t count, float* out) = 0;
};

// A window of a streamed clip's frames, made ahead by its maker. Played on the
// main loop only (the mixer), like every source.
class StreamedSamples {
public:
    static constexpr size_t kWindowFrames = 4096;

    StreamedSamples(std::unique_ptr<SampleMaker> maker, int channels, size_t frames)
        : maker_(std::move(maker)), channels_(channels > 0 ? static_cast<size_t>(channels) : 1), frames_(frames),
          window_(kWindowFrames * channels_) {}

    // The samples of frame `index` (< the clip's frames), valid until the next call.
    const float* Frame(size_t index) {
        if (index < start_ || index >= start_ + count_) Fill(index);
        return window_.data() + (index - start_) * channels_;
    }
    size_t bytes() const { return window_.capacity() * sizeof(float); }

private:
    void Fill(size_t index) {
        start_ = index;
        count_ = std::min(kWindowFrames, frames_ - index);
        maker_->Make(start_, count_, window_.data());
    }

    std::unique_ptr<SampleMaker> maker_;
    size_t channels_;
    size_t frames_;
    std::vector<float> window_;
    size_t start_ = 0, count_ = 0;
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
    // Or where they are made as they play (frames() is lengthFrames then).
    std::shared_ptr<StreamedSamples> stream;

    size_t frames() const {
        if (channels <= 0) return 0;
        return samples.empty() ? lengthFrames : samples.size() / static_cast<size_t>(channels);
    }
    double lengthSeconds() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0; }
    // The interleaved samples, or null while there are none (yet) or they stream.
    const float* sampleData() const {
        if (!samples.empty()) return samples.data();
        return late ? late->data() : nullptr;
    }
};

}  // namespace engine
