#include "platform/sdl/FrameLayer.h"

namespace sdl {

size_t FrameLayer::Settle(const std::vector<DrawOp>& ops, int width, int height) {
    if (width != width_ || height != height_) {
        width_ = width;
        height_ = height;
        Reset();
    }
    sameFor_.resize(ops.size(), 0);
    size_t settled = 0;
    bool run = true;  // only an unbroken run from the front can be in the picture
    for (size_t i = 0; i < ops.size(); ++i) {
        const bool same = i < last_.size() && ops[i] == last_[i];
        sameFor_[i] = same ? sameFor_[i] + 1 : 0;
        run = run && sameFor_[i] >= kSettleFrames;
        if (run) settled = i + 1;
    }
    last_ = ops;
    return settled >= kMinCalls ? settled : 0;
}

bool FrameLayer::Holds(const std::vector<DrawOp>& ops, size_t count) const {
    if (!texture_ || painted_.empty() || painted_.size() != count || count > ops.size()) return false;
    return std::equal(painted_.begin(), painted_.end(), ops.begin());
}

SDL_Texture* FrameLayer::Target(SDL_Renderer& renderer) {
    if (texture_ && textureWidth_ == width_ && textureHeight_ == height_) return texture_.get();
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
