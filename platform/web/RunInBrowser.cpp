#include "platform/web/RunInBrowser.h"

#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SpriteAtlas.h"
#include "platform/engine/audio/AudioDevice.h"
#include "platform/engine/ui/CanvasWalk.h"
#include "platform/engine/ui/Image.h"
#include "platform/sdl/FrontEnd.h"

namespace web {
namespace {

struct Loop {
    engine::Engine* engine = nullptr;
    sdl::WindowOptions options;
    std::unique_ptr<sdl::FrontEnd> frontEnd;
    engine::AudioDevice* audio = nullptr;
    std::function<engine::AudioDevice*()> openAudio;
    bool audioOpened = false;
    bool paintingAhead = false;
    // The player has pressed a key, clicked or tapped on the page. A browser
    // keeps a page silent until then, so the audio context (long to make) is
    // made then, not during the load.
    bool touched = false;  // the first screen's pictures were sent off to be painted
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

// The first screen's pictures, painted on worker threads while the page
// goes on; the first frame is drawn once they are there. Painted on the
// page's own thread they made one long task that held back the first touch.
void PaintFirstScreenAhead(const Loop& loop) {
    const engine::SpriteAtlas* atlas = loop.options.atlas;
    if (!atlas) return;
    std::vector<std::string_view> names;
    for (const engine::ui::UiNode& node : engine::ui::WalkCanvases(*loop.engine))
        for (const auto& c : node.object->components())
            if (const auto* image = dynamic_cast<const engine::ui::Image*>(c.get()); image && c->enabled)
                if (!image->DrawnSprite().empty()) names.push_back(image->DrawnSprite());
    atlas->PaintAhead(names);
}

// The start, spread over the page's first frames so that no one of them
// holds the page for long: the window (its GL context) in one, the sound
// device (the page's audio context) in a frame of its own after the first
// picture once the player has touched the page (Loop::touched); the first picture's
// pictures are painted on other threads (Frame).
// True when this frame was one of them and is over.
bool StartUpStep(Loop& loop) {
    if (!loop.frontEnd) {
        auto opened = sdl::FrontEnd::Open(loop.options);
        if (!opened.frontEnd) {
            std::fprintf(stderr, "pillfall: %s\n", opened.error.c_str());
            emscripten_cancel_main_loop();
            return true;
        }
        loop.frontEnd = std::move(opened.frontEnd);
        FitCanvas(loop.frontEnd->window().window());
        return true;
    }
    if (loop.painted > 0 && !loop.audioOpened && loop.touched) {
        loop.audioOpened = true;
        loop.audio = loop.openAudio ? loop.openAudio() : loop.options.audio;
        return true;
    }
    return false;
}

void Frame(void* arg) {
    Loop& loop = *static_cast<Loop*>(arg);
    if (!loop.audioOpened && StartUpStep(loop)) return;
    sdl::FrontEnd& fe = *loop.frontEnd;
    if (FitCanvas(fe.window().window())) fe.renderer().ForgetShownFrame();
    if (loop.options.takeFrame) {
        const double now = emscripten_get_now();
        const double since = loop.lastMs > 0 ? (now - loop.lastMs) / 1000.0 : 1.0 / 60.0;
        if (loop.options.takeFrame(fe, std::clamp(since, 0.0, static_cast<double>(loop.options.maxStepSeconds)))) {
            loop.lastMs = now;
            loop.owed = 0;
            fe.Present();
            fe.renderer().ForgetShownFrame();  // the engine's next frame is drawn whole
            ++loop.frames;
            if (loop.engine->quitting()) emscripten_cancel_main_loop();
            return;
        }
    }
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
    // The first picture waits for the pictures it shows, painted elsewhere
    // (the scene has made its canvases by the end of its first step).
    if (loop.painted == 0 && loop.options.atlas) {
        if (!loop.paintingAhead) {
            loop.paintingAhead = true;
            PaintFirstScreenAhead(loop);
        }
        if (loop.options.atlas->PaintingAhead()) return;
    }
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

// Seen beside SDL's own handlers, never taken from them.
EM_BOOL PageKey(int, const EmscriptenKeyboardEvent*, void* arg) {
    static_cast<Loop*>(arg)->touched = true;
    return EM_FALSE;
}
EM_BOOL PageMouse(int, const EmscriptenMouseEvent*, void* arg) {
    static_cast<Loop*>(arg)->touched = true;
    return EM_FALSE;
}
EM_BOOL PageTouch(int, const EmscriptenTouchEvent*, void* arg) {
    static_cast<Loop*>(arg)->touched = true;
    return EM_FALSE;
}

}  // namespace

long FramesDrawn() { return g_loop ? g_loop->frames : 0; }
long FramesPainted() { return g_loop ? g_loop->painted : 0; }
double LastFrameMs() { return g_loop ? g_loop->lastMs : 0; }

int RunInBrowser(engine::Engine& engine, const sdl::WindowOptions& options,
                 const std::function<engine::AudioDevice*()>& openAudio) {
    g_loop = new Loop;
    g_loop->engine = &engine;
    g_loop->options = options;
    g_loop->openAudio = openAudio;
    emscripten_set_visibilitychange_callback(g_loop, EM_FALSE, PageHidden);
    emscripten_set_blur_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, g_loop, EM_FALSE, PageFocus);
    emscripten_set_focus_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, g_loop, EM_FALSE, PageFocus);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, g_loop, EM_TRUE, PageKey);
    emscripten_set_mousedown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, g_loop, EM_TRUE, PageMouse);
    emscripten_set_touchstart_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, g_loop, EM_TRUE, PageTouch);
    // 0: at the display's rate (requestAnimationFrame). True: main() stops here for good.
    emscripten_set_main_loop_arg(Frame, g_loop, 0, true);
    return 0;  // not reached
}

}  // namespace web
