#pragma once
// Where the mix goes: the sound card (platform/sdl/audio) or nowhere (headless).
// Either way the app calls Pump once per frame on the main loop, after
// Engine::Step, with that frame's real step (Engine::unscaledDeltaTime); the
// device asks the mixer for as many frames as the frame's audio time covers.
namespace engine {

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void Pump(double realDeltaSeconds) = 0;
};

}  // namespace engine
