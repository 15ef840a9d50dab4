// pillfall-sdl-demo [--scene Widgets|World] [--screenshot FILE] [--frames N]
//                   [--screenshot-after SECONDS] [--curtain CUTOFF] [--focus 0|1] [--width W --height H]
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Assets/SpriteAtlas.h"
#include "DemoScenes.h"
#include "Scenes/LevelScreen.h"
#include "platform/engine/Engine.h"
#include "platform/sdl/RunWindowed.h"

namespace {

// The result is false on every call, so ParseArgs can report and reject a value in one return
// statement.
bool Fail(const std::string& arg, const std::string& value, const char* wanted) {
    std::fprintf(stderr, "pillfall-sdl-demo: %s '%s': %s\n", arg.c_str(), value.c_str(), wanted);
    return false;
}

// The whole of `text` as a whole number in [low, high].
bool ParseInt(const std::string& text, int low, int high, int& out) {
    // from_chars takes no leading spaces or plus sign. For "12x" it stops at the x, and the end
    // check then rejects the text. On failure `out` keeps its old value.
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || v < low || v > high) return false;
    out = v;
    return true;
}

// The whole of `text` as a finite number in [low, high].
bool ParseFloat(const std::string& text, float low, float high, float& out) {
    // strtof consumes nothing from an empty text, so the end check below would match and the text
    // would pass as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    const float v = std::strtof(text.c_str(), &end);
    // strtof also reads "inf" and "nan". A NaN compares false with both bounds, so only isfinite
    // stops it.
    if (end != text.c_str() + text.size() || !std::isfinite(v) || v < low || v > high) return false;
    out = v;
    return true;
}

// Options come in name and value pairs, and a repeated option overwrites the earlier one. Values
// are stored as they are read, so after a false return the outputs may be partly filled.
bool ParseArgs(int argc, char** argv, sdl::WindowOptions& options, std::string& scene, demo::DemoSettings& settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "pillfall-sdl-demo: %s needs a value\n", arg.c_str());
            return false;
        }
        const std::string value = argv[++i];
        if (arg == "--scene") {
            scene = value;
        } else if (arg == "--screenshot") {
            options.screenshotPath = value;
        } else if (arg == "--frames") {
            if (!ParseInt(value, 1, 1000000, options.screenshotFrames)) return Fail(arg, value, "a frame count from 1");
        } else if (arg == "--screenshot-after") {
            if (!ParseFloat(value, 0, 3600, options.screenshotAfterSeconds))
                return Fail(arg, value, "seconds, 0 to 3600");
        } else if (arg == "--curtain") {
            if (!ParseFloat(value, -2, 2, settings.curtainCutOff)) return Fail(arg, value, "a cut-off, -2 to 2");
        } else if (arg == "--focus") {
            if (value != "0" && value != "1") return Fail(arg, value, "0 or 1");
            settings.focusField = value == "1";
        } else if (arg == "--width" || arg == "--height") {
            int& side = arg == "--width" ? options.width : options.height;
            if (!ParseInt(value, 0, 16384, side)) return Fail(arg, value, "screen points, 0 (fit the display) to 16384");
        } else {
            std::fprintf(stderr, "pillfall-sdl-demo: unknown option %s\n", arg.c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    sdl::WindowOptions options;
    options.title = "Pillfall front end demo";
    std::string scene = "Widgets";
    demo::DemoSettings settings;
    if (!ParseArgs(argc, argv, options, scene, settings)) return 2;
    // A screenshot needs a moment to be taken. With neither a positive frame count nor a positive
    // time, frame 30 is used, which also covers `--screenshot-after 0`.
    if (!options.screenshotPath.empty() && options.screenshotFrames <= 0 && options.screenshotAfterSeconds <= 0)
        options.screenshotFrames = 30;
    // Screenshots run on a fixed step, so the scene time reached doesn't depend on drawing speed:
    // 30 frames make half a second.
    if (!options.screenshotPath.empty()) options.fixedStepSeconds = 1.0f / 60;

    // The options hold only a pointer to the atlas, so it must live until RunWindowed returns.
    const engine::SpriteAtlas atlas = Assets::BuildSprites();
    options.atlas = &atlas;
    options.imageEffects = {Scenes::CurtainEffect()};
    engine::Engine engine;
    // Registration has to come before HasScene, which checks the name given on the command line.
    demo::RegisterDemoScenes(engine, settings);
    if (!engine.HasScene(scene)) {
        std::fprintf(stderr, "pillfall-sdl-demo: no scene %s (Widgets, World)\n", scene.c_str());
        return 2;
    }
    engine.LoadScene(scene);
    return sdl::RunWindowed(engine, options);
}
