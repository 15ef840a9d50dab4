#include "platform/sdl/RunWindowed.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/audio/AudioDevice.h"
#include "platform/sdl/FrontEnd.h"

namespace sdl {
namespace {

constexpr double kFrameBudgetWithoutVsync = 1.0 / 60.0;

class Clock {
public:
    Clock() : last_(SDL_GetPerformanceCounter()), start_(last_) {}
    double Lap() {
        const Uint64 now = SDL_GetPerformanceCounter();
        const double dt = static_cast<double>(now - last_) / static_cast<double>(SDL_GetPerformanceFrequency());
        last_ = now;
        return dt;
    }
    double SinceStart() const {
        return static_cast<double>(SDL_GetPerformanceCounter() - start_) /
               static_cast<double>(SDL_GetPerformanceFrequency());
    }

private:
    Uint64 last_, start_;
};

bool ScreenshotDue(const WindowOptions& o, int frame, double seconds) {
    if (o.screenshotPath.empty()) return false;
    if (o.screenshotFrames > 0 && frame >= o.screenshotFrames) return true;
    if (o.screenshotAfterSeconds > 0 && seconds >= o.screenshotAfterSeconds) return true;
    return o.screenshotFrames <= 0 && o.screenshotAfterSeconds <= 0;  // neither given: the first frame
}

}  // namespace

int RunWindowed(engine::Engine& engine, const WindowOptions& options) { return RunWindowed(engine, options, nullptr); }

int RunWindowed(engine::Engine& engine, const WindowOptions& options,
                const std::function<engine::AudioDevice*()>& openAudio) {
    auto opened = FrontEnd::Open(options);
    if (!opened.frontEnd) {
        std::fprintf(stderr, "pillfall: %s\n", opened.error.c_str());
        return 1;
    }
    FrontEnd& fe = *opened.frontEnd;
    engine::AudioDevice* const audio = openAudio ? openAudio() : options.audio;
    Clock clock;
    int frame = 0;
    while (!engine.quitting()) {
        const double frameStart = clock.SinceStart();
        if (!fe.PollEvents(engine)) break;
        const double measured = clock.Lap();
        const double dt = options.fixedStepSeconds > 0
                              ? options.fixedStepSeconds
                              : std::clamp(measured, 0.0, static_cast<double>(options.maxStepSeconds));
        if (options.beforeStep) options.beforeStep(engine);
        engine.Step(static_cast<float>(dt));
        if (audio) audio->Pump(engine.unscaledDeltaTime());
        fe.Draw(engine);
        ++frame;
        if (ScreenshotDue(options, frame, clock.SinceStart())) {
            std::string error;
            const bool saved = fe.SaveScreenshot(options.screenshotPath, &error);
            if (!saved) std::fprintf(stderr, "pillfall: screenshot failed: %s\n", error.c_str());
            engine.Quit();
            return saved ? 0 : 1;
        }
        fe.Present();
        if (options.maxFrames > 0 && frame >= options.maxFrames) break;
        if (!fe.window().vsync()) {
            // Without vsync, do not spin a core drawing frames nobody sees.
            const double spent = clock.SinceStart() - frameStart;
            if (spent < kFrameBudgetWithoutVsync)
                SDL_Delay(static_cast<Uint32>((kFrameBudgetWithoutVsync - spent) * 1000));
        }
    }
    engine.Quit();
    return 0;
}

}  // namespace sdl
