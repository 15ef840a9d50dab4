#pragma once
// The mix on the sound card: float32 stereo at 44.1 kHz through SDL.
//
// The main loop renders (Pump), the card's thread only copies out of a
// lock-free ring, so sources are never touched off the main loop. Each Pump
// tops the ring up to the latency target; since the card drains it at its own
// clock, the mixer's time follows the card. If the main loop stalls past the
// latency the card plays silence for the gap (counted in underruns()).
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/audio/AudioDevice.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/AudioRingBuffer.h"

namespace sdl {

class SdlAudioDevice final : public engine::AudioDevice {
public:
    struct Options {
        int deviceBufferFrames = 512;  // the card's own block
        int latencyFrames = 2048;      // what we keep queued ahead of it (~46 ms)
    };
    struct OpenResult {
        std::unique_ptr<SdlAudioDevice> device;  // null on failure
        std::string error;
    };

    // Opens the default output device and starts it. Needs no window; brings
    // up SDL's audio subsystem itself. On failure the app goes on with a
    // NullAudioDevice.
    static OpenResult Open(engine::AudioMixer& mixer, Options options);
    static OpenResult Open(engine::AudioMixer& mixer) { return Open(mixer, Options{}); }

    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    void Pump(double realDeltaSeconds) override;

    // Callbacks that found the ring short (the main loop fell behind).
    uint64_t underruns() const { return underruns_.load(std::memory_order_relaxed); }
    uint64_t framesConsumed() const { return consumed_.load(std::memory_order_relaxed); }

private:
    SdlAudioDevice(engine::AudioMixer& mixer, Options options);
    static void Callback(void* self, unsigned char* stream, int len);
    void Fill(unsigned char* stream, size_t bytes);

    engine::AudioMixer& mixer_;
    Options options_;
    engine::AudioRingBuffer ring_;
    std::vector<float> scratch_;
    uint32_t device_ = 0;
    std::atomic<uint64_t> underruns_{0};
    std::atomic<uint64_t> consumed_{0};
};

}  // namespace sdl
