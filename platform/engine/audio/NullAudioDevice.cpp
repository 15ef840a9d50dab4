#include "platform/engine/audio/NullAudioDevice.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/audio/AudioFormat.h"

namespace engine {
namespace {
// A step longer than this (a debugger stop, a stall) is not worth replaying
// sample by sample; sources just jump on.
constexpr double kMaxStepSeconds = 10.0;
constexpr size_t kRenderBlock = 1024;
}  // namespace

void NullAudioDevice::Pump(double realDeltaSeconds) {
    if (!(realDeltaSeconds > 0)) return;
    carry_ += std::min(realDeltaSeconds, kMaxStepSeconds) * kOutputSampleRate;
    const double whole = std::floor(carry_);
    carry_ -= whole;
    auto frames = static_cast<size_t>(whole);
    framesPumped_ += frames;
    if (mode_ == Mode::Advance) {
        mixer_.Advance(frames);
        return;
    }
    scratch_.resize(kRenderBlock * kOutputChannels);
    while (frames > 0) {
        const size_t n = std::min(frames, kRenderBlock);
        mixer_.Render(scratch_.data(), n);
        frames -= n;
    }
}

}  // namespace engine
