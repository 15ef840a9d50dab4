#pragma once
// The last stage of the mix: a look-ahead limiter that keeps the true peak
// (between samples too) under a ceiling. It sees each loud moment coming,
// turns the gain down over the look-ahead so that the peak arrives already
// lowered, and lets the gain back up slowly after; below the ceiling the sound
// passes untouched, only later by latency() frames.
//
// Made for the mixer's stereo blocks on the main loop; keeps its state from
// one block to the next.
#include <array>
#include <cstddef>
#include <vector>

namespace engine {

class PeakLimiter {
public:
    // The ceiling the limiter aims for; it sits a little under the -1 dBFS the
    // mix must keep, as its own estimate of the peaks between samples is close,
    // not exact.
    static constexpr float kCeilingDb = -1.5f;
    static constexpr size_t kLookahead = 64;  // frames (1.5 ms at 44.1 kHz)

    explicit PeakLimiter(int sampleRate = 44100, float ceilingDb = kCeilingDb);

    // In place on interleaved stereo: `frames` frames in, as many out, delayed.
    // Samples that are not numbers come out as silence.
    void Process(float* stereo, size_t frames);
    size_t latency() const;
    // The gain applied to the last frame out (1: untouched).
    float gain() const { return static_cast<float>(gain_); }

private:
    float Gain(float left, float right);

    float ceiling_;
    double release_;
    // Input history, per channel: look-ahead plus the interpolator's span.
    static constexpr size_t kHistory = 128;
    std::array<std::vector<float>, 2> history_;
    size_t at_ = 0;  // where the next frame goes
    std::vector<float> wanted_;  // the gain each recent span needs, newest last (ring)
    size_t wantedAt_ = 0;
    std::vector<double> held_;  // after release smoothing (ring of kLookahead)
    size_t heldAt_ = 0;
    double heldSum_;
    double released_ = 1.0;
    size_t quietFor_ = 0;  // spans in a row that needed no cut
    double gain_ = 1.0;
};

}  // namespace engine
