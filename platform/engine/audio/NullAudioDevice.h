#pragma once
// The headless output: no sound, but audio time follows the engine's steps, so
// tracks end, one-shots stop and loops wrap exactly as they would in the window.
// Advancing skips the mixing work; Render mode mixes into a scratch block and
// drops it (for benchmarks and for checking the whole path).
#include <cstdint>
#include <vector>

#include "platform/engine/audio/AudioDevice.h"
#include "platform/engine/audio/AudioMixer.h"

namespace engine {

class NullAudioDevice final : public AudioDevice {
public:
    enum class Mode { Advance, Render };

    explicit NullAudioDevice(AudioMixer& mixer, Mode mode = Mode::Advance) : mixer_(mixer), mode_(mode) {}

    void Pump(double realDeltaSeconds) override;
    uint64_t framesPumped() const { return framesPumped_; }

private:
    AudioMixer& mixer_;
    Mode mode_;
    double carry_ = 0;  // fraction of a frame left over from earlier steps
    uint64_t framesPumped_ = 0;
    std::vector<float> scratch_;
};

}  // namespace engine
