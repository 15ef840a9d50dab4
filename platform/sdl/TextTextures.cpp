/*
 * Turns strings into white textures and remembers both the textures and the results of size
 * searches, so a text repeated from frame to frame need not be rendered again. Get and
 * LargestFitting look in their own map first and, on a miss, take a font from Font, which opens
 * sizes and weights on demand. Both stamp what they use with frame_, and EndFrame advances that
 * counter and drops stale entries, so it belongs once at the end of a frame.
 */
#include "platform/sdl/TextTextures.h"

#include <algorithm>

namespace sdl {
namespace {
constexpr int kMinPixelSize = 4;
constexpr int kMaxPixelSize = 400;

FontPtr OpenFont(const std::string& path, int pixelSize) {
    FontPtr f(TTF_OpenFont(path.c_str(), pixelSize));
    if (f) TTF_SetFontHinting(f.get(), TTF_HINTING_LIGHT);
    return f;
}
}  // namespace

TextTextures::OpenResult TextTextures::Open(SDL_Renderer& renderer, std::string regularPath, std::string boldPath) {
    // Size 16 is only a probe: each font is closed again at once, and Font reopens it at the sizes
    // asked for.
    for (const std::string* path : {&regularPath, &boldPath}) {
        if (!OpenFont(*path, 16))
            return {nullptr, "no font: cannot open " + *path + " (" + TTF_GetError() +
                                 "); install it with: apt-get install fonts-dejavu-core"};
    }
    return {std::unique_ptr<TextTextures>(new TextTextures(renderer, std::move(regularPath), std::move(boldPath))), {}};
}

TTF_Font* TextTextures::Font(int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, kMinPixelSize, kMaxPixelSize);
    // A failed open leaves the slot null, so the next request for that size tries the file again.
    auto& slot = fonts_[{pixelSize, bold}];
    if (!slot) slot = OpenFont(bold ? boldPath_ : regularPath_, pixelSize);
    return slot.get();
}

int TextTextures::LineHeight(int pixelSize, bool bold) {
    TTF_Font* f = Font(pixelSize, bold);
    return f ? TTF_FontHeight(f) : pixelSize;
}

TextTexture TextTextures::Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, TextAlign align) {
    if (text.empty()) return {};
    Key key{text, pixelSize, bold, wrapWidth, static_cast<int>(align)};
    if (auto it = cache_.find(key); it != cache_.end()) {
        it->second.lastUsed = frame_;
        return {it->second.texture.get(), it->second.width, it->second.height};
    }
    TTF_Font* font = Font(pixelSize, bold);
    if (!font) return {};
    // The alignment is state of the font object, which texts of the same size and weight share, so
    // it is set before every render here.
    TTF_SetFontWrappedAlign(font, align == TextAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == TextAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                               : TTF_WRAPPED_ALIGN_RIGHT);
    const SDL_Color white{255, 255, 255, 255};
    SurfacePtr surface(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(std::max(0, wrapWidth))));
    if (!surface) return {};
    TexturePtr texture(SDL_CreateTextureFromSurface(&renderer_, surface.get()));
    if (!texture) return {};
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    Entry& e = cache_[std::move(key)];
    e.width = surface->w;
    e.height = surface->h;
    e.lastUsed = frame_;
    e.texture = std::move(texture);
    // The cache keeps ownership; the pointer stays good until EndFrame drops the entry.
    return {e.texture.get(), e.width, e.height};
}

int TextTextures::LargestFitting(const std::string& text, int from, int to, bool bold, int wrapWidth, int maxWidth,
                                 int maxHeight) {
    if (text.empty() || to <= from) return from;
    FitKey key{text, from, to, bold, wrapWidth, maxWidth, maxHeight};
    if (auto it = fits_.find(key); it != fits_.end()) {
        it->second.lastUsed = frame_;
        return it->second.size;
    }
    int best = from;
    const SDL_Color white{255, 255, 255, 255};
    // From 12 to 20 this measures 20 down to 13; 12 is returned unmeasured when none of them fits.
    for (int size = to; size > from; --size) {
        TTF_Font* font = Font(size, bold);
        if (!font) continue;
        // Measured the way Get renders it, wrapped lines and line breaks included.
        SurfacePtr surface(TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(std::max(0, wrapWidth))));
        if (surface && surface->w <= maxWidth && surface->h <= maxHeight) {
            best = size;
            break;
        }
    }
    fits_[std::move(key)] = {best, frame_};
    return best;
}

void TextTextures::EndFrame(int keepFrames) {
    ++frame_;
    const auto keep = static_cast<uint64_t>(std::max(1, keepFrames));
    for (auto it = fits_.begin(); it != fits_.end();) {
        // With keepFrames 90, an entry last used at frame 10 survives while frame_ is at most 100
        // and goes at 101.
        if (frame_ - it->second.lastUsed > keep)
            it = fits_.erase(it);
        else
            ++it;
    }
    for (auto it = cache_.begin(); it != cache_.end();) {
        if (frame_ - it->second.lastUsed > keep)
            it = cache_.erase(it);
        else
            ++it;
    }
}

}  // namespace sdl
