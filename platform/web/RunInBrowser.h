#pragma once
// The game's loop in a web page. A page cannot loop inside main(): the browser
// calls us once per display frame (emscripten_set_main_loop) and we step,
// pump the audio and draw each time (a recorded level steps in whole 1/60 s
// steps at the clock's pace, as the desktop window does), unless the frame would look the same as
// the one on the canvas (then nothing is drawn). The canvas follows the page's size
// at the screen's pixel density, so a phone held upright plays portrait.
//
// RunInBrowser does not return while the page lives: main() is left without
// unwinding, so the engine and everything else main() holds stay where they
// are for as long as the loop runs. Nothing after the call runs.
#include <functional>

#include "platform/sdl/WindowOptions.h"

namespace engine {
class AudioDevice;
class Engine;
}  // namespace engine

namespace web {

// The same contract as sdl::RunWindowed, in the page: `openAudio` is called
// once the canvas is up (the browser lets the sound play from the first touch
// or key on). Returns only when the canvas cannot be opened (the exit code).
int RunInBrowser(engine::Engine& engine, const sdl::WindowOptions& options,
                 const std::function<engine::AudioDevice*()>& openAudio);

// Frames run so far (each an engine step, or as many as the clock owes when the
// game steps in real time), for the page's tests and benchmarks.
long FramesDrawn();
// Of those, the frames that were drawn and presented.
long FramesPainted();
// When the page's loop last took a frame, on performance.now()'s clock (ms); 0 before the first.
// What the game shows is of that moment: a reading taken later has waited for the next frame.
double LastFrameMs();

}  // namespace web
