#include "platform/sdl/Window.h"

#include <algorithm>
#include <string>

#include "platform/engine/ui/Canvas.h"
#include "platform/sdl/RendererChoice.h"

namespace sdl {
namespace {

// A portrait window that fits the display with room for its decorations.
void DefaultSize(int& width, int& height) {
    const int logicalH = static_cast<int>(engine::ui::Canvas::kHeight);
    const int logicalW = static_cast<int>(engine::ui::Canvas::kWidth);
    height = logicalH;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) height = std::min(logicalH, usable.h * 9 / 10);
    height = std::max(height, 320);
    width = height * logicalW / logicalH;
}

// A window no one sees (the offscreen and dummy drivers: captures, tests,
// benchmarks) is drawn by SDL's own software renderer: GL there would be a
// software rasterizer too (see RendererChoice).
bool NothingShown() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const std::string name(driver);
    return name == "offscreen" || name == "dummy";
}

}  // namespace

Window::OpenResult Window::Open(const WindowOptions& options) {
    int w = options.width, h = options.height;
    if (w <= 0 || h <= 0) DefaultSize(w, h);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (options.fullscreen ? static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP) : 0u);
    WindowPtr window(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags));
    if (!window)
        return {nullptr, std::string("no display: cannot open a window (") + SDL_GetError() +
                             "); run it on a desktop, under xvfb-run, or with SDL_VIDEODRIVER=offscreen"};
    SDL_SetWindowMinimumSize(window.get(), 180, 320);
    const Uint32 vsyncFlag = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    RendererPtr renderer;
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    const bool chosen = !named || !*named;  // a renderer named in SDL_RENDER_DRIVER is the user's choice
    bool software = false;
    if (chosen && options.renderer == RendererKind::Software) software = true;
    if (chosen && options.renderer == RendererKind::Automatic) software = NothingShown() || DisplayLacksGpu();
    if (!software) {
        LimitSoftwareGlThreads();
        renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED | vsyncFlag));
        // A display that did not say: GL's own name tells. The driver stays
        // loaded until the window closes, but draws nothing more.
        if (renderer && chosen && options.renderer == RendererKind::Automatic && DrawnBySoftwareGl(*renderer)) {
            renderer.reset();
            software = true;
        }
    }
    // The software renderer draws into the window's surface, which SDL would
    // otherwise hand to a GL texture to show (or first open GL to find out
    // whether to): none of that where GL is not wanted.
    if (software && !SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION)) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!renderer) renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (!renderer) return {nullptr, std::string("cannot draw into the window (") + SDL_GetError() + ")"};
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer.get(), &info);
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    return {std::unique_ptr<Window>(new Window(std::move(window), std::move(renderer), vsync)), {}};
}

Viewport Window::CurrentViewport() const {
    int pw = 0, ph = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &pw, &ph);
    Viewport v = Viewport::Fit(pw, ph, engine::ui::Canvas::kWidth, engine::ui::Canvas::kHeight);
    v.pixelsPerPoint = PointScale();
    return v;
}

float Window::PointScale() const {
    int ww = 0, wh = 0, pw = 0, ph = 0;
    SDL_GetWindowSize(window_.get(), &ww, &wh);
    SDL_GetRendererOutputSize(renderer_.get(), &pw, &ph);
    return ww > 0 ? static_cast<float>(pw) / static_cast<float>(ww) : 1.0f;
}

bool Window::fullscreen() const {
    return (SDL_GetWindowFlags(window_.get()) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

bool Window::SetFullscreen(bool on) {
    return SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0;
}

engine::Image Window::ReadPixels() const { return ReadRendererPixels(*renderer_); }

engine::Image ReadRendererPixels(SDL_Renderer& renderer) {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(&renderer, &w, &h) != 0 || w <= 0 || h <= 0) return {};
    engine::Image image(w, h);
    if (SDL_RenderReadPixels(&renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, image.pixels.data(), w * 4) != 0) return {};
    for (uint32_t& p : image.pixels) p |= 0xFF000000u;  // the screen is opaque, whatever the buffer's alpha says
    return image;
}

}  // namespace sdl
