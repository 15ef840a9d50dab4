#include "platform/engine/audio/PeakLimiter.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/audio/Loudness.h"

namespace engine {
namespace {
constexpr size_t kHalf = static_cast<size_t>(kTruePeakHalfTaps);
constexpr double kReleaseSeconds = 0.15;
// The sum of the interpolator's taps' magnitudes, rounded up: no interpolated
// point is larger than the loudest sample times this.
constexpr float kTapWeight = 1.95f;  // 1.92 halfway between samples
}  // namespace

static_assert(2 * kHalf == 12, "the limiter's span must match the interpolator's window");

PeakLimiter::PeakLimiter(int sampleRate, float ceilingDb)
    : ceiling_(std::pow(10.0f, ceilingDb / 20.0f)),
      release_(1.0 - std::exp(-1.0 / (kReleaseSeconds * std::max(sampleRate, 1)))),
      history_{std::vector<float>(2 * kHistory, 0.0f), std::vector<float>(2 * kHistory, 0.0f)},
      held_(kLookahead, 1.0),
      heldSum_(static_cast<double>(kLookahead)) {}

size_t PeakLimiter::latency() const { return kLookahead + kHalf; }

float PeakLimiter::Gain(float left, float right) {
    // The newest frame completes the interpolator's window round the span
    // [now - kHalf, now - kHalf + 1]: its peak, and the gain that span needs.
    float peak = 0.0f;
    for (size_t c = 0; c < 2; ++c) {
        std::vector<float>& h = history_[c];
        const float v = c == 0 ? left : right;
        h[at_] = v;
        h[at_ + kHistory] = v;
        const float loudest = loudest_[c].Push(std::abs(v));
        // No point between these samples can rise over the ceiling when the
        // loudest of them times the taps' whole weight stays under it: most of
        // the time, and then the interpolation is skipped.
        if (loudest * kTapWeight <= ceiling_) {
            peak = std::max(peak, loudest);
            continue;
        }
        const float* window = h.data() + at_ + kHistory - (kSpan - 1);
        const float* x = window + kHalf - 1;  // the span's first sample
        peak = std::max(peak, std::abs(x[0]));
        for (int q = 1; q <= 3; ++q) peak = std::max(peak, std::abs(InterpolateQuarter(x, 1, q)));
    }
    const float wanted = peak > ceiling_ ? ceiling_ / peak : 1.0f;
    const double least = least_.Push(wanted);
    // Down at once to what the window needs, back up slowly.
    released_ = std::min(least, released_ + (1.0 - released_) * release_);
    // Averaged over the look-ahead: the fall becomes a ramp that is complete
    // when the loud span comes out, and never above what any span in view needs.
    heldSum_ += released_ - held_[heldAt_];
    held_[heldAt_] = released_;
    heldAt_ = (heldAt_ + 1) % kLookahead;
    return static_cast<float>(std::min(heldSum_ / static_cast<double>(kLookahead), 1.0));
}

void PeakLimiter::Process(float* stereo, size_t frames) {
    const size_t delay = latency();
    for (size_t i = 0; i < frames; ++i) {
        float l = stereo[2 * i], r = stereo[2 * i + 1];
        if (!std::isfinite(l)) l = 0.0f;  // a broken clip must not reach the device
        if (!std::isfinite(r)) r = 0.0f;
        const float g = Gain(l, r);
        gain_ = g;
        const size_t out = (at_ + kHistory - delay) % kHistory;
        stereo[2 * i] = history_[0][out] * g;
        stereo[2 * i + 1] = history_[1][out] * g;
        at_ = (at_ + 1) % kHistory;
    }
    // The running sum drifts by rounding over hours; rebuilt once a block.
    heldSum_ = 0;
    for (double v : held_) heldSum_ += v;
}

}  // namespace engine
