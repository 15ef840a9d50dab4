#pragma once
// The windowed main loop: poll the devices, step the engine by the measured
// time (clamped, or a fixed step), pump the audio, draw, present; until the
// window closes, the engine quits, or a screenshot or frame limit is reached.
// Returns the process exit code; failures print one line to stderr.
#include <functional>

#include "platform/sdl/WindowOptions.h"

namespace engine {
class AudioDevice;
class Engine;
}

namespace sdl {

int RunWindowed(engine::Engine& engine, const WindowOptions& options);

// The same, with the sound device opened by `openAudio` only once the window
// is up: without a display the game stops before it probes any sound card,
// and says only that the display is missing. The device it returns (or null
// for none) is pumped in place of options.audio.
int RunWindowed(engine::Engine& engine, const WindowOptions& options,
                const std::function<engine::AudioDevice*()>& openAudio);

}  // namespace sdl
