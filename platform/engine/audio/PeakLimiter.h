#pragma once
// The last stage of the mix: a look-ahead limiter that keeps the true peak
// (between samples too) under a ceiling. It sees each loud moment coming,
// turns the gain down over the look-ahead so that the peak arrives already
// lowered, and lets the gain back up slowly after; below the ceiling the sound
// passes untouched, only later by latency() frames.
//
// Made for the mixer's stereo blocks on the main loop; keeps its state from
// one block to the next. Each frame costs the same small amount of work
// whatever the window sizes: the loudest recent sample and the deepest recent
// cut are running extremes, not searches.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// The largest of the last N values pushed (values 0 or more; 0 before any),
// or with `Smaller` the smallest. Amortized constant time per push: a value
// that can never again be the answer (an older one beaten by a newer) is
// dropped as soon as it is beaten.
template <size_t N, bool Smaller = false>
class RunningExtreme {
public:
    float Push(float v) {
        // Drop from the back what the new value beats for as long as both are in view.
        while (count_ > 0 && Beats(v, value_[Back()])) --count_;
        const size_t slot = (front_ + count_) & kMask;
        value_[slot] = v;
        time_[slot] = now_;
        ++count_;
        // The front may have left the window.
        if (now_ - time_[front_] >= N) {
            front_ = (front_ + 1) & kMask;
            --count_;
        }
        ++now_;
        return value_[front_];
    }

private:
    // A power of two over N + 1 (the most a window holds before its oldest leaves).
    static constexpr size_t kSlots = [] {
        size_t n = 1;
        while (n < N + 1) n *= 2;
        return n;
    }();
    static constexpr size_t kMask = kSlots - 1;
    static bool Beats(float a, float b) { return Smaller ? a <= b : a >= b; }
    size_t Back() const { return (front_ + count_ - 1) & kMask; }

    std::array<float, kSlots> value_{};
    std::array<uint64_t, kSlots> time_{};
    size_t front_ = 0, count_ = 0;
    uint64_t now_ = 0;
};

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

    // The interpolator's window: 2 * its half taps (kept in step with Loudness.h).
    static constexpr size_t kSpan = 12;
    // A span's gain must hold for the whole look-ahead and the frame before it.
    static constexpr size_t kWindow = kLookahead + 2;

    float ceiling_;
    double release_;
    // Input history, per channel: look-ahead plus the interpolator's span.
    // Each frame is written twice, kHistory apart, so that any recent window
    // reads straight through without wrapping.
    static constexpr size_t kHistory = 128;
    std::array<std::vector<float>, 2> history_;
    size_t at_ = 0;  // where the next frame goes
    std::array<RunningExtreme<kSpan>, 2> loudest_;  // per channel, over the interpolator's window
    RunningExtreme<kWindow, true> least_;           // the deepest cut any span in view needs
    std::vector<double> held_;  // after release smoothing (ring of kLookahead)
    size_t heldAt_ = 0;
    double heldSum_;
    double released_ = 1.0;
    double gain_ = 1.0;
};

}  // namespace engine
