#pragma once
// Two engines drawn in one window, each in its own half, and a third drawn
// over both (the match's own screen, whose camera is see-through). Each half
// is drawn into a texture of its own at the half's real pixel size, then put
// in place.
//
// Arrange picks the halves: side by side or stacked, whichever shows the two
// canvases larger, so a landscape window stands them side by side and a
// portrait one (a phone) stacks them, each then as wide as the window. A
// half's canvas need not show whole: only its top `shownHeight` canvas units
// must (what lies below, the touch pad's strip, may be cut), and the room a
// half has beside or under it shows more of its scene, as a window of that
// shape would.
#include <SDL.h>

#include <array>

#include "platform/sdl/Viewport.h"

namespace engine {
class Engine;
}

namespace sdl {

class FrontEnd;
class SceneRenderer;

struct SplitLayout {
    std::array<SDL_Rect, 2> halves{};  // window pixels
    std::array<Viewport, 2> views{};   // each half's canvas, in the half's own pixels
    bool stacked = false;

    // Where the halves go in a window `width` x `height` under a strip `top` pixels high.
    static SplitLayout Arrange(int width, int height, int top, float shownHeight);
};

class SplitView {
public:
    // Into whatever `renderer` draws to (a window, or a surface for a test's software renderer).
    SplitView(SDL_Renderer& renderer, SceneRenderer& scene) : renderer_(renderer), scene_(scene) {}
    explicit SplitView(FrontEnd& frontEnd);
    ~SplitView();
    SplitView(const SplitView&) = delete;
    SplitView& operator=(const SplitView&) = delete;

    // Draws both halves, then `over` across the whole window (does not
    // present); `dim` darkens the halves (a pause). False when the renderer
    // cannot draw into a texture (the caller falls back to one side).
    bool Draw(const engine::Engine& left, const engine::Engine& right, const engine::Engine* over,
              const SplitLayout& layout, bool dim);

private:
    bool EnsureTextures(const SplitLayout& layout);
    SDL_Renderer& renderer_;
    SceneRenderer& scene_;
    std::array<SDL_Texture*, 2> halves_{nullptr, nullptr};
    std::array<SDL_Point, 2> sizes_{};
};

}  // namespace sdl
