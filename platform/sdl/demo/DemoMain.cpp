// pillfall-sdl-demo [--scene Widgets|World] [--screenshot FILE] [--frames N]
//                   [--screenshot-after SECONDS] [--curtain CUTOFF] [--focus 1] [--width W --height H]
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Assets/SpriteAtlas.h"
#include "platform/engine/Engine.h"
#include "platform/sdl/RunWindowed.h"
#include "platform/sdl/demo/DemoScenes.h"

namespace {

// Options come in name and value pairs, and a repeated option overwrites its earlier value. On
// false the reason is already on stderr, so main only has to exit. Numbers go through atoi and
// atof, so text that is no number reads as 0.
bool ParseArgs(int argc, char** argv, sdl::WindowOptions& options, std::string& scene, demo::DemoSettings& settings) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // Tested before the name is looked at, so an unknown option in last place is also reported
        // as lacking a value.
        if (!hasValue) {
            std::fprintf(stderr, "pillfall-sdl-demo: %s needs a value\n", arg.c_str());
            return false;
        }
        // Steps onto the value, and the loop's own step then passes it: "--scene World --frames 5"
        // is read at i = 1 and i = 3.
        const std::string value = argv[++i];
        if (arg == "--scene")
            scene = value;
        else if (arg == "--screenshot")
            options.screenshotPath = value;
        else if (arg == "--frames")
            options.screenshotFrames = std::atoi(value.c_str());
        else if (arg == "--screenshot-after")
            options.screenshotAfterSeconds = static_cast<float>(std::atof(value.c_str()));
        else if (arg == "--curtain")
            settings.curtainCutOff = static_cast<float>(std::atof(value.c_str()));
        else if (arg == "--focus")
            settings.focusField = value == "1";
        else if (arg == "--width")
            options.width = std::atoi(value.c_str());
        else if (arg == "--height")
            options.height = std::atoi(value.c_str());
        else {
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
    // A screenshot path without a moment to take it gets frame 30, half a second in at the fixed
    // step set below.
    if (!options.screenshotPath.empty() && options.screenshotFrames <= 0 && options.screenshotAfterSeconds <= 0)
        options.screenshotFrames = 30;
    if (!options.screenshotPath.empty()) options.fixedStepSeconds = 1.0f / 60;

    // Declared before the engine, so it is destroyed after it; options and the scene registration
    // both refer to this one atlas.
    const Assets::SpriteAtlas atlas = Assets::BuildSprites();
    options.atlas = &atlas;
    engine::Engine engine;
    demo::RegisterDemoScenes(engine, atlas, settings);
    // Scene names can be checked only after registration. A wrong one exits with 2, like a bad
    // argument.
    if (!engine.HasScene(scene)) {
        std::fprintf(stderr, "pillfall-sdl-demo: no scene %s (Widgets, World)\n", scene.c_str());
        return 2;
    }
    engine.LoadScene(scene);
    return sdl::RunWindowed(engine, options);
}
