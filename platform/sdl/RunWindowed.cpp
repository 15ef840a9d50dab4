#include "platform/sdl/RunWindowed.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/audio/AudioDevice.h"
#include "platform/sdl/FrontEnd.h"

namespace sdl {
namespace {

constexpr double kFallbackFramePeriod = 1.0 / 60.0;

// One frame per refresh of the window's display (60 a second when it does not
// say). Drawing more shows nothing new and only burns a core.
double FramePeriod(SDL_Window& window) {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(&window);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        return 1.0 / mode.refresh_rate;
    return kFallbackFramePeriod;
}

// Sleeps until the next frame is due. Deadlines advance by whole periods, so
// rounding in the sleep does not drift the rate; a frame that ran late moves
// the schedule on rather than rushing frames to catch up.
class Pacer {
public:
    explicit Pacer(double period) : period_(period) {}
    void Wait(double now) {
        next_ += period_;
        if (next_ < now - period_) next_ = now;  // far behind (a stall): start again from now
        const double wait = next_ - now;
        if (wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        // SDL_Delay's granularity is a millisecond; the remainder is too short to matter.
    }
    void Start(double now) { next_ = now; }

private:
    double period_;
    double next_ = 0;
};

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

void ReportFirstFrame(const char* what) {
    const double now =
        std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    std::printf("first frame %s at %.6f s (monotonic clock)\n", what, now);
    std::fflush(stdout);
}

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
    // A capture run (a screenshot at frame N) is watched by no one: it runs flat out.
    const bool paced = options.screenshotPath.empty();
    Pacer pacer(FramePeriod(fe.window().window()));
    pacer.Start(clock.SinceStart());
    int frame = 0;
    constexpr int kMaxStepsAFrame = 4;
    double owed = 0;  // real time not yet stepped, with realTimeStepSeconds
    // The first frame worth reporting shows the game after a step: frames
    // before it (a clock that has not yet owed a whole step) show a scene whose
    // objects have not started.
    bool stepped = false, reported = !options.reportFirstFrame;
    while (!engine.quitting()) {
        if (!fe.PollEvents(engine)) break;
        if (options.borrowWindow && options.borrowWindow(fe)) {
            if (engine.quitting()) break;
            clock.Lap();  // the time away is not the engine's
            pacer.Start(clock.SinceStart());
            fe.renderer().InvalidateCaches();  // it drew other engines with the same renderer
        }
        const double measured = std::clamp(clock.Lap(), 0.0, static_cast<double>(options.maxStepSeconds));
        const auto stepBy = [&](double dt) {
            stepped = true;
            if (options.beforeStep) options.beforeStep(engine);
            engine.Step(static_cast<float>(dt));
            if (audio) audio->Pump(engine.unscaledDeltaTime());
        };
        if (options.fixedStepSeconds > 0) {
            stepBy(options.fixedStepSeconds);
        } else if (options.realTimeStepSeconds > 0) {
            // Owed time within half a step either way: at the display's own 60 Hz
            // that is one step a frame however the frames jitter.
            const double step = options.realTimeStepSeconds;
            owed = std::min(owed + measured, kMaxStepsAFrame * step);
            for (int i = 0; i < kMaxStepsAFrame && owed >= step / 2 && !engine.quitting(); ++i, owed -= step) stepBy(step);
        } else {
            stepBy(measured);
        }
        // A frame that looks like the last one is neither drawn nor presented: an
        // idle menu costs its engine step and little else. A capture always draws.
        const bool drawn = paced ? fe.DrawIfChanged(engine) : (fe.Draw(engine), true);
        ++frame;
        if (ScreenshotDue(options, frame, clock.SinceStart())) {
            if (!reported && stepped) {
                SDL_RenderFlush(&fe.window().renderer());  // drawn, not only queued
                ReportFirstFrame("drawn");
            }
            std::string error;
            const bool saved = fe.SaveScreenshot(options.screenshotPath, &error);
            if (!saved) std::fprintf(stderr, "pillfall: screenshot failed: %s\n", error.c_str());
            engine.Quit();
            return saved ? 0 : 1;
        }
        if (drawn) fe.Present();
        if (!reported && drawn && stepped) {
            ReportFirstFrame("presented");
            reported = true;
        }
        if (options.maxFrames > 0 && frame >= options.maxFrames) break;
        // With vsync the present has mostly waited already; without it (or with
        // a renderer that claims it and does not wait, as offscreen ones do) this does.
        if (paced) pacer.Wait(clock.SinceStart());
    }
    engine.Quit();
    return 0;
}

}  // namespace sdl
