#pragma once
// How the app wants its window. Every field has a sensible default; the
// app's flags fill in the rest.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/ImageEffect.h"
#include "platform/sdl/RendererChoice.h"

namespace engine {
class AudioDevice;
class Engine;
struct Image;
class SpriteAtlas;
}

namespace sdl {

class FrontEnd;

struct WindowOptions {
    std::string title = "Pillfall";
    // Initial window size in screen points; 0 picks a portrait size that fits the display.
    int width = 0;
    int height = 0;
    bool vsync = true;
    // GL where a GPU draws it, SDL's software renderer where the CPU would (see RendererChoice).
    RendererKind renderer = RendererKind::Automatic;
    // Open filling the screen (the desktop's own mode, so no mode switch).
    bool fullscreen = false;
    // Runs when the window went to or from filling the screen (F11, Alt+Enter,
    // the game's switch), so the app can remember it.
    std::function<void(bool fullscreen)> fullscreenChanged;
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    // 0: each frame steps by the measured time (clamped to maxStepSeconds).
    // Above 0: every frame steps exactly this much (repeatable screenshots).
    float fixedStepSeconds = 0;
    float maxStepSeconds = 0.1f;
    // Above 0 (and with no fixedStepSeconds): steps of exactly this long, as
    // many as real time has gone by (a few a frame at most), so that the game
    // runs at the speed of the clock on any display and every step is the
    // one a replay takes.
    float realTimeStepSeconds = 0;

    // Write a PNG of the window and quit, after this many frames (when above
    // 0) or this many seconds of real time (when above 0), whichever comes first.
    std::string screenshotPath;
    int screenshotFrames = 0;
    float screenshotAfterSeconds = 0;
    // Print to stdout when the first frame after a step of the game was
    // presented (or, in a capture, drawn, before its picture is written), in
    // seconds on the monotonic clock: a benchmark compares it with when it
    // started the program.
    bool reportFirstFrame = false;
    // Quit after this many frames (0: run until the window closes).
    int maxFrames = 0;

    // Borrowed; the sprites the game draws with. When null every sprite is
    // missing (drawn as nothing), which only a test wants.
    const engine::SpriteAtlas* atlas = nullptr;
    // The painted pictures UI images may name instead of a sprite.
    std::vector<engine::ImageEffect> imageEffects;
    // Borrowed; pumped after every step when set.
    engine::AudioDevice* audio = nullptr;
    // Pictures made at run time, for sprite names the atlas lacks (see SpriteTextures).
    std::function<const engine::Image*(std::string_view name)> extraSprites;
    // Runs after the frame's events are in and before the frame is stepped
    // (an input script, the built-in player, a recorder).
    std::function<void(engine::Engine&)> beforeStep;
    // Runs after the frame's events are in, before beforeStep. True: it has
    // used the window itself meanwhile (a loop of its own on this front end,
    // such as a match between two other engines); the engine's frame clock
    // then starts again from now and the next frame is drawn whole. It may
    // tell the engine to quit.
    std::function<bool(FrontEnd&)> borrowWindow;
    // The page's loop cannot loop elsewhere (borrowWindow's way): this runs
    // at the start of each of its frames, with the real seconds since the
    // last one. True: it had the frame (read the events, drew the canvas;
    // the loop presents it), and the engine is neither stepped nor drawn;
    // when frames come back to it, its clock goes on from then.
    std::function<bool(FrontEnd&, double elapsedSeconds)> takeFrame;
};

}  // namespace sdl
