#include "platform/sdl/SplitView.h"

#include <algorithm>

#include "platform/engine/ui/Canvas.h"
#include "platform/sdl/FrontEnd.h"
#include "platform/sdl/SceneRenderer.h"

namespace sdl {
namespace {

// A half's canvas: as large as its shown part fits, centred across; from the
// half's top when the width is what limits it, so that what is cut is the
// canvas's bottom, never the score above the field.
Viewport HalfView(int width, int height, float shownHeight) {
    Viewport v = Viewport::Fit(width, height, engine::ui::Canvas::kWidth, shownHeight);
    if (v.scale > 0 && v.offsetY > 0) v.offsetY = 0;
    v.pixelWidth = width;
    v.pixelHeight = height;
    return v;
}

}  // namespace

SplitLayout SplitLayout::Arrange(int width, int height, int top, float shownHeight) {
    top = std::clamp(top, 0, std::max(0, height - 2));
    const int rest = height - top;
    if (shownHeight <= 0) shownHeight = engine::ui::Canvas::kHeight;
    SplitLayout beside, stacked;
    const int left = width / 2;
    beside.halves = {SDL_Rect{0, top, left, rest}, SDL_Rect{left, top, width - left, rest}};
    const int upper = rest / 2;
    stacked.halves = {SDL_Rect{0, top, width, upper}, SDL_Rect{0, top + upper, width, rest - upper}};
    stacked.stacked = true;
    for (SplitLayout* l : {&beside, &stacked}) {
        for (size_t s = 0; s < 2; ++s) l->views[s] = HalfView(l->halves[s].w, l->halves[s].h, shownHeight);
    }
    // The smaller of each arrangement's two halves decides (they differ by a pixel at most).
    const auto scaleOf = [](const SplitLayout& l) { return std::min(l.views[0].scale, l.views[1].scale); };
    return scaleOf(stacked) > scaleOf(beside) ? stacked : beside;
}

SplitView::SplitView(FrontEnd& frontEnd) : SplitView(frontEnd.window().renderer(), frontEnd.renderer()) {}

SplitView::~SplitView() {
    for (SDL_Texture*& t : halves_) {
        if (t) SDL_DestroyTexture(t);
        t = nullptr;
    }
}

bool SplitView::EnsureTextures(const SplitLayout& layout) {
    for (size_t s = 0; s < 2; ++s) {
        const SDL_Point size{layout.halves[s].w, layout.halves[s].h};
        if (halves_[s] && size.x == sizes_[s].x && size.y == sizes_[s].y) continue;
        if (halves_[s]) SDL_DestroyTexture(halves_[s]);
        halves_[s] = SDL_CreateTexture(&renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, size.x, size.y);
        sizes_[s] = halves_[s] ? size : SDL_Point{};
        if (!halves_[s]) return false;
    }
    return true;
}

bool SplitView::Draw(const engine::Engine& left, const engine::Engine& right, const engine::Engine* over,
                     const SplitLayout& layout, bool dim) {
    SDL_Renderer& r = renderer_;
    for (const SDL_Rect& h : layout.halves)
        if (h.w <= 0 || h.h <= 0) return false;
    if (!EnsureTextures(layout)) return false;
    const engine::Engine* engines[2] = {&left, &right};
    for (size_t side = 0; side < 2; ++side) {
        if (SDL_SetRenderTarget(&r, halves_[side]) != 0) return false;
        scene_.Draw(*engines[side], layout.views[side]);
    }
    SDL_SetRenderTarget(&r, nullptr);
    SDL_SetRenderDrawColor(&r, 0, 0, 0, 255);
    SDL_RenderClear(&r);
    for (size_t side = 0; side < 2; ++side) SDL_RenderCopy(&r, halves_[side], nullptr, &layout.halves[side]);
    if (dim) {
        SDL_SetRenderDrawBlendMode(&r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(&r, 0, 0, 0, 150);
        for (const SDL_Rect& h : layout.halves) SDL_RenderFillRect(&r, &h);
    }
    if (over) {
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(&r, &width, &height);
        scene_.Draw(*over, Viewport::Fit(width, height, engine::ui::Canvas::kWidth, engine::ui::Canvas::kHeight));
    }
    // The scene renderer caches the last world it drew by size; three worlds
    // take turns now, so the next frame starts afresh either way.
    scene_.InvalidateCaches();
    return true;
}

}  // namespace sdl
