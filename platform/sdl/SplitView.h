#pragma once
// Two engines drawn side by side in one window, each in its own half: a
// landscape window gives each a portrait half, a portrait window two
// narrower fields. Each half is drawn into a texture of its own at the
// half's real pixel size, letterboxed like the whole window is, then put in
// place; plain rectangles given in each half's canvas units go over it (the
// app's marks: rounds won, attacks waiting).
#include <SDL.h>

#include <array>
#include <vector>

#include "platform/engine/Image.h"
#include "platform/engine/ui/Rect.h"

namespace engine {
class Engine;
}

namespace sdl {

class FrontEnd;

class SplitView {
public:
    struct Mark {
        engine::ui::Rect rect;  // canvas units of the half (540 x 960)
        engine::Color color;
    };

    explicit SplitView(FrontEnd& frontEnd) : frontEnd_(frontEnd) {}
    ~SplitView();
    SplitView(const SplitView&) = delete;
    SplitView& operator=(const SplitView&) = delete;

    // Draws both halves (does not present); `dim` darkens the whole window (a pause).
    // False when the renderer cannot draw into a texture (the caller falls back to one side).
    bool Draw(const engine::Engine& left, const engine::Engine& right, const std::array<std::vector<Mark>, 2>& marks,
              bool dim);

private:
    bool EnsureTextures(SDL_Renderer& renderer, int width, int height);
    FrontEnd& frontEnd_;
    std::array<SDL_Texture*, 2> halves_{nullptr, nullptr};
    int width_ = 0, height_ = 0;
};

}  // namespace sdl
