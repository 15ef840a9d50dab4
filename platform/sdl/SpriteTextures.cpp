/*
 * Looks a sprite up by name among the uploaded textures, then the names known to be missing, then
 * the atlas, and last the fallback. Whatever the outcome, it is remembered, so a name is uploaded
 * or reported once.
 */
#include "platform/sdl/SpriteTextures.h"

#include <algorithm>

#include "platform/engine/Log.h"

namespace sdl {
namespace {

bool Opaque(const engine::Image& image) {
    return std::all_of(image.pixels.begin(), image.pixels.end(), [](uint32_t p) { return (p >> 24) == 0xFF; });
}

}  // namespace

TexturePtr SpriteTextures::Upload(SDL_Renderer& renderer, const engine::Image& image) {
    if (image.empty() || image.width <= 0 || image.height <= 0) return nullptr;
    TexturePtr t(
        SDL_CreateTexture(&renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, image.width, image.height));
    if (!t) return nullptr;
    // The pitch is in bytes, four per pixel: an image 64 wide has rows of 256.
    SDL_UpdateTexture(t.get(), nullptr, image.pixels.data(), image.width * 4);
    SDL_SetTextureBlendMode(t.get(), SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.get(), SDL_ScaleModeLinear);
    return t;
}

SpriteTexture SpriteTextures::Get(std::string_view name) {
    if (name.empty()) return {};
    if (auto it = textures_.find(name); it != textures_.end())
        return {it->second.texture.get(), it->second.width, it->second.height, it->second.opaque};
    if (missing_.find(name) != missing_.end()) return {};
    Entry e;
    const auto upload = [&](const engine::Image& image) {
        e.texture = Upload(renderer_, image);
        e.width = image.width;
        e.height = image.height;
        e.opaque = Opaque(image);
    };
    // Lent, not kept: once uploaded the texture is the only copy of the pixels.
    if (!atlas_.Lend(name, upload) && fallback_)
        if (const engine::Image* image = fallback_(name)) upload(*image);
    // A failed upload lands here too. The name is not tried again, even if a fallback is set
    // later.
    if (!e.texture) {
        engine::Debug::LogWarning("no sprite named '" + std::string(name) + "' in the atlas; it is not drawn");
        missing_.emplace(name);
        return {};
    }
    Entry& kept = textures_[std::string(name)] = std::move(e);
    // The caller borrows the texture; the map entry owns it, and entries are not removed while
    // this object lives.
    return {kept.texture.get(), kept.width, kept.height, kept.opaque};
}

}  // namespace sdl
