#include "platform/sdl/audio/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/engine/audio/AudioFormat.h"
#include "platform/sdl/LibraryHook.h"

namespace sdl {
namespace {
constexpr size_t kCh = engine::kOutputChannels;

// ALSA prints its own diagnostics straight to stderr: a dozen lines when a
// machine has no sound card. What failed reaches the player once, in the
// error Open returns; ALSA's lines stay off the terminal.
extern "C" void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietSoundLibraries() {
#ifndef __EMSCRIPTEN__  // the browser loads no system libraries, and has none to quiet
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    static const bool done =
        SetLibraryHandler<SetHandler>("libasound.so.2", "snd_lib_error_set_handler", &QuietAlsaError);
    (void)done;
#endif
}

}  // namespace

SdlAudioDevice::SdlAudioDevice(engine::AudioMixer& mixer, Options options)
    : mixer_(mixer),
      options_(options),
      ring_(static_cast<size_t>(options.latencyFrames) * kCh),
      scratch_(static_cast<size_t>(options.latencyFrames) * kCh) {}

SdlAudioDevice::OpenResult SdlAudioDevice::Open(engine::AudioMixer& mixer, Options options) {
    options.deviceBufferFrames = std::clamp(options.deviceBufferFrames, 64, 8192);
    options.latencyFrames = std::clamp(options.latencyFrames, options.deviceBufferFrames, 1 << 16);
    QuietSoundLibraries();
#ifdef PF_SDL_LOADED_LATE
    if (std::string why; !sdl::api::Load(&why)) return {nullptr, "audio: " + why};
#endif
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return {nullptr, std::string("audio: ") + SDL_GetError()};

    std::unique_ptr<SdlAudioDevice> dev(new SdlAudioDevice(mixer, options));
    SDL_AudioSpec want{};
    want.freq = engine::kOutputSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = static_cast<Uint8>(kCh);
    want.samples = static_cast<Uint16>(options.deviceBufferFrames);
    want.callback = &SdlAudioDevice::Callback;
    want.userdata = dev.get();
    SDL_AudioSpec got{};
    // No changes allowed: SDL converts to whatever the card wants, so our clock stays 44.1 kHz.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (id == 0) {
        std::string error = std::string("audio: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return {nullptr, error};
    }
    dev->device_ = id;
    dev->Pump(0);  // prime the ring so the first callback has sound, not a gap
    SDL_PauseAudioDevice(id, 0);
    return {std::move(dev), {}};
}

SdlAudioDevice::~SdlAudioDevice() {
    if (device_ == 0) return;
    // Closing waits for a running callback, so the ring outlives every read of it.
    SDL_CloseAudioDevice(device_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioDevice::Pump(double /*realDeltaSeconds*/) {
    // The card's consumption is the clock here, not the frame's step.
    const size_t target = static_cast<size_t>(options_.latencyFrames) * kCh;
    const size_t queued = ring_.size();
    if (queued >= target) return;
    const size_t frames = (target - queued) / kCh;
    if (frames == 0) return;
    mixer_.Render(scratch_.data(), frames);
    ring_.Write(scratch_.data(), frames * kCh);
}

void SdlAudioDevice::Callback(void* self, unsigned char* stream, int len) {
    if (len <= 0) return;
    static_cast<SdlAudioDevice*>(self)->Fill(stream, static_cast<size_t>(len));
}

void SdlAudioDevice::Fill(unsigned char* stream, size_t bytes) {
    // Through a small stack block: no allocation and no alignment assumption on the card's thread.
    std::array<float, 1024> block{};
    bool short_ = false;
    size_t done = 0;
    while (done < bytes) {
        const size_t want = std::min(block.size(), (bytes - done) / sizeof(float));
        if (want == 0) break;
        const size_t got = ring_.Read(block.data(), want);
        if (got < want) {
            std::fill(block.begin() + static_cast<std::ptrdiff_t>(got), block.begin() + static_cast<std::ptrdiff_t>(want), 0.0f);
            short_ = true;
        }
        std::memcpy(stream + done, block.data(), want * sizeof(float));
        consumed_.fetch_add(got / kCh, std::memory_order_relaxed);
        done += want * sizeof(float);
    }
    if (done < bytes) std::memset(stream + done, 0, bytes - done);
    if (short_) underruns_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace sdl
