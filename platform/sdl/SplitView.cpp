#include "platform/sdl/SplitView.h"

#include "platform/engine/ui/Canvas.h"
#include "platform/sdl/FrontEnd.h"

namespace sdl {
namespace {

Uint8 Channel(float v) { return static_cast<Uint8>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f); }

}  // namespace

SplitView::~SplitView() {
    for (SDL_Texture*& t : halves_) {
        if (t) SDL_DestroyTexture(t);
        t = nullptr;
    }
}

bool SplitView::EnsureTextures(SDL_Renderer& renderer, int width, int height) {
    if (width == width_ && height == height_ && halves_[0] && halves_[1]) return true;
    for (SDL_Texture*& t : halves_) {
        if (t) SDL_DestroyTexture(t);
        t = SDL_CreateTexture(&renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height);
        if (!t) return false;
    }
    width_ = width;
    height_ = height;
    return true;
}

bool SplitView::Draw(const engine::Engine& left, const engine::Engine& right,
                     const std::array<std::vector<Mark>, 2>& marks, bool dim) {
    SDL_Renderer& r = frontEnd_.window().renderer();
    const Viewport whole = frontEnd_.window().CurrentViewport();
    const int half = whole.pixelWidth / 2;
    const int height = whole.pixelHeight;
    if (half <= 0 || height <= 0 || !EnsureTextures(r, half, height)) return false;
    const engine::Engine* engines[2] = {&left, &right};
    const Viewport view = Viewport::Fit(half, height, engine::ui::Canvas::kWidth, engine::ui::Canvas::kHeight);
    for (int side = 0; side < 2; ++side) {
        if (SDL_SetRenderTarget(&r, halves_[side]) != 0) return false;
        frontEnd_.renderer().Draw(*engines[side], view);
        SDL_SetRenderDrawBlendMode(&r, SDL_BLENDMODE_BLEND);
        for (const Mark& m : marks[side]) {
            const engine::ui::Rect px = view.ToPixels(m.rect);
            SDL_SetRenderDrawColor(&r, Channel(m.color.r), Channel(m.color.g), Channel(m.color.b), Channel(m.color.a));
            const SDL_FRect rect{px.x, px.y, px.width, px.height};
            SDL_RenderFillRectF(&r, &rect);
        }
    }
    SDL_SetRenderTarget(&r, nullptr);
    // The half the two textures leave (an odd pixel) stays black.
    SDL_SetRenderDrawColor(&r, 0, 0, 0, 255);
    SDL_RenderClear(&r);
    for (int side = 0; side < 2; ++side) {
        const SDL_Rect to{side * half, 0, half, height};
        SDL_RenderCopy(&r, halves_[side], nullptr, &to);
    }
    if (dim) {
        SDL_SetRenderDrawBlendMode(&r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(&r, 0, 0, 0, 150);
        SDL_RenderFillRect(&r, nullptr);
    }
    // The scene renderer caches the last world it drew by size; two worlds
    // take turns now, so the next frame starts afresh either way.
    frontEnd_.renderer().InvalidateCaches();
    return true;
}

}  // namespace sdl
