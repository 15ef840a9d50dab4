#include "platform/web/RunInBrowser.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "platform/engine/Engine.h"
#include "platform/engine/audio/AudioDevice.h"
#include "platform/sdl/FrontEnd.h"

namespace web {
namespace {

struct Loop {
    engine::Engine* engine = nullptr;
    sdl::WindowOptions options;
    std::unique_ptr<sdl::FrontEnd> frontEnd;
    engine::AudioDevice* audio = nullptr;
    double lastMs = 0;
    double owed = 0;   // real time not yet stepped, with realTimeStepSeconds
    long frames = 0;   // frames run
    long painted = 0;  // of them, frames drawn and presented
};

// Steps a frame may take to catch up with the clock (real-time stepping).
constexpr int kMaxStepsAFrame = 4;

// The one loop of the page; it lives until the page is closed.
Loop* g_loop = nullptr;

// The canvas fills the page (the page's style says so); the drawing buffer
// follows at the device pixel ratio, which SDL applies for a high-DPI window.
// True when the canvas was resized, which clears it.
bool FitCanvas(SDL_Window& window) {
    double cssW = 0, cssH = 0;
    if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    const int w = std::max(1, static_cast<int>(std::lround(cssW)));
    const int h = std::max(1, static_cast<int>(std::lround(cssH)));
    int curW = 0, curH = 0;
    SDL_GetWindowSize(&window, &curW, &curH);
    if (curW == w && curH == h) return false;
    SDL_SetWindowSize(&window, w, h);
    return true;
}

void Frame(void* arg) {
    Loop& loop = *static_cast<Loop*>(arg);
    sdl::FrontEnd& fe = *loop.frontEnd;
    if (FitCanvas(fe.window().window())) fe.renderer().ForgetShownFrame();
    if (!fe.PollEvents(*loop.engine) || loop.engine->quitting()) {
        emscripten_cancel_main_loop();
        return;
    }
    const double now = emscripten_get_now();
    const double measured = loop.lastMs > 0 ? (now - loop.lastMs) / 1000.0 : 1.0 / 60.0;
    loop.lastMs = now;
    // A tab in the background gets no frames; coming back is one clamped step, not a jump.
    const double clamped = std::clamp(measured, 0.0, static_cast<double>(loop.options.maxStepSeconds));
    const auto stepBy = [&loop](double dt) {
        if (loop.options.beforeStep) loop.options.beforeStep(*loop.engine);
        loop.engine->Step(static_cast<float>(dt));
        if (loop.audio) loop.audio->Pump(loop.engine->unscaledDeltaTime());
    };
    if (loop.options.fixedStepSeconds > 0) {
        stepBy(loop.options.fixedStepSeconds);
    } else if (loop.options.realTimeStepSeconds > 0) {
        // A recorded level: steps of the one length a replay takes, as many as
        // the clock has moved (within half a step), so the game never runs ahead
        // of real time on a fast display and keeps up on a slow one. Time the
        // page was given no frames for is not made up: the game falls behind.
        const double step = loop.options.realTimeStepSeconds;
        loop.owed = std::min(loop.owed + clamped, kMaxStepsAFrame * step);
        for (int i = 0; i < kMaxStepsAFrame && loop.owed >= step / 2 && !loop.engine->quitting(); ++i, loop.owed -= step)
            stepBy(step);
    } else {
        stepBy(clamped);
    }
    // A frame that would draw what the canvas shows is neither drawn nor
    // presented: the canvas keeps its picture, and an idle menu costs the
    // page its engine step and little else.
    if (fe.DrawIfChanged(*loop.engine)) {
        fe.Present();
        ++loop.painted;
    }
    ++loop.frames;
}

// The page tells the engine when the player leaves it: another tab, another
// window, the phone's home screen. SDL's own window events say much the
// same; these are the page's word for it, and telling twice is harmless.
EM_BOOL PageHidden(int, const EmscriptenVisibilityChangeEvent* event, void* arg) {
    static_cast<Loop*>(arg)->engine->SetFocused(!event->hidden);
    return EM_FALSE;
}

EM_BOOL PageFocus(int type, const EmscriptenFocusEvent*, void* arg) {
    static_cast<Loop*>(arg)->engine->SetFocused(type == EMSCRIPTEN_EVENT_FOCUS);
    return EM_FALSE;
}

}  // namespace

long FramesDrawn() { return g_loop ? g_loop->frames : 0; }
long FramesPainted() { return g_loop ? g_loop->painted : 0; }

int RunInBrowser(engine::Engine& engine, const sdl::WindowOptions& options,
                 const std::function<engine::AudioDevice*()>& openAudio) {
    auto opened = sdl::FrontEnd::Open(options);
    if (!opened.frontEnd) {
        std::fprintf(stderr, "pillfall: %s\n", opened.error.c_str());
        return 1;
    }
    g_loop = new Loop;
    g_loop->engine = &engine;
    g_loop->options = options;
    g_loop->frontEnd = std::move(opened.frontEnd);
    g_loop->audio = openAudio ? openAudio() : options.audio;
    FitCanvas(g_loop->frontEnd->window().window());
    emscripten_set_visibilitychange_callback(g_loop, EM_FALSE, PageHidden);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, g_loop, EM_FALSE, PageFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, g_loop, EM_FALSE, PageFocus);
    // 0: at the display's rate (requestAnimationFrame). True: main() stops here for good.
    emscripten_set_main_loop_arg(Frame, g_loop, 0, true);
    return 0;  // not reached
}

}  // namespace web
