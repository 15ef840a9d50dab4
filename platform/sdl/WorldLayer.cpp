/*
 * Decides which leading draws belong in the cached picture and whether the texture still shows
 * them. Settle has to come first, since it stores the key that Target takes its size from; after
 * painting, MarkPainted records the draws that Holds compares against.
 */
#include "platform/sdl/WorldLayer.h"

#include "platform/sdl/SettledRun.h"

namespace sdl {

size_t WorldLayer::Settle(const std::vector<WorldDraw>& draws, const WorldLayerKey& key) {
    if (!(key == key_)) {
        key_ = key;
        last_.clear();
        painted_.clear();
    }
    return SettledRun(draws, last_, sameFor_, kSettleFrames);
}

bool WorldLayer::Holds(const std::vector<WorldDraw>& draws, size_t count) const {
    if (!texture_ || painted_.empty() || painted_.size() != count || count > draws.size()) return false;
    return std::equal(painted_.begin(), painted_.end(), draws.begin());
}

SDL_Texture* WorldLayer::Target(SDL_Renderer& renderer) {
    if (texture_ && textureWidth_ == key_.width && textureHeight_ == key_.height) return texture_.get();
    // A new texture has no picture yet, so Holds must answer false until MarkPainted runs.
    painted_.clear();
    texture_.reset(SDL_CreateTexture(&renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, key_.width,
                                     key_.height));
    textureWidth_ = textureHeight_ = 0;
    if (!texture_) return nullptr;
    textureWidth_ = key_.width;
    textureHeight_ = key_.height;
    // Copying the picture replaces the pixels underneath instead of blending with them.
    SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
    return texture_.get();
}

}  // namespace sdl
