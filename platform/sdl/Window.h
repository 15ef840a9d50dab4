#pragma once
// The game's window: resizable, portrait, drawn at the screen's real pixel
// density, with vsync when the display offers it. Drawn by GL where a GPU
// is behind it, and by SDL's software renderer where there is none (offscreen
// or dummy video drivers, X servers without direct rendering, a software GL:
// see RendererChoice).
#include <SDL.h>

#include <memory>
#include <string>

#include "platform/engine/Image.h"
#include "platform/sdl/SdlHandles.h"
#include "platform/sdl/Viewport.h"
#include "platform/sdl/WindowOptions.h"

namespace sdl {

class Window {
public:
    struct OpenResult {
        std::unique_ptr<Window> window;
        std::string error;
    };
    // SDL's video must be up (SdlLibrary::Open(true)).
    static OpenResult Open(const WindowOptions& options);

    SDL_Window& window() { return *window_; }
    SDL_Renderer& renderer() { return *renderer_; }
    bool vsync() const { return vsync_; }

    // The letterbox for the current drawable size.
    Viewport CurrentViewport() const;
    // Drawable pixels per window point.
    float PointScale() const;

    // Filling the screen at the desktop's own resolution, or a window.
    bool fullscreen() const;
    bool SetFullscreen(bool on);

    // What has been drawn since the last present, as an image.
    engine::Image ReadPixels() const;

private:
    Window(WindowPtr w, RendererPtr r, bool vsync) : window_(std::move(w)), renderer_(std::move(r)), vsync_(vsync) {}
    WindowPtr window_;
    RendererPtr renderer_;
    bool vsync_;
};

// Reads what the renderer holds now (before present) into an image.
engine::Image ReadRendererPixels(SDL_Renderer& renderer);

}  // namespace sdl
