#pragma once
// The windowed main loop: poll the devices, step the engine by the measured
// time (clamped, or a fixed step), pump the audio, draw, present; until the
// window closes, the engine quits, or a screenshot or frame limit is reached.
// Returns the process exit code; failures print one line to stderr.
#include "platform/sdl/WindowOptions.h"

namespace engine {
class Engine;
}

namespace sdl {

int RunWindowed(engine::Engine& engine, const WindowOptions& options);

}  // namespace sdl
