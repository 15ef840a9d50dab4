/*
 * Decides how many leading calls have settled, tells whether the picture still matches them, and
 * supplies the texture to paint. Settle comes first in a frame, because Target sizes the texture
 * from the dimensions it stores.
 */
#include "platform/sdl/FrameLayer.h"

#include "platform/sdl/SettledRun.h"

namespace sdl {

size_t FrameLayer::Settle(const std::vector<DrawOp>& ops, int width, int height) {
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        Reset();
    }
    const size_t settled = SettledRun(ops, last_, sameFor_, kSettleFrames);
    // Three settled calls give 0, four give 4.
    return settled >= kMinCalls ? settled : 0;
}

bool FrameLayer::Holds(const std::vector<DrawOp>& ops, size_t count) const {
    // The size check against ops keeps std::equal from reading past its end.
    if (!texture_ || painted_.empty() || painted_.size() != count || count > ops.size()) return false;
    return std::equal(painted_.begin(), painted_.end(), ops.begin());
}

SDL_Texture* FrameLayer::Target(SDL_Renderer& renderer) {
    if (texture_ && textureWidth_ == width_ && textureHeight_ == height_) return texture_.get();
    // A new texture holds none of the old calls, so Holds must fail until MarkPainted.
    painted_.clear();
    texture_.reset(SDL_CreateTexture(&renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width_, height_));
    textureWidth_ = textureHeight_ = 0;
    if (!texture_) return nullptr;
    textureWidth_ = width_;
    textureHeight_ = height_;
    SDL_SetTextureBlendMode(texture_.get(), SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
    return texture_.get();
}

}  // namespace sdl
