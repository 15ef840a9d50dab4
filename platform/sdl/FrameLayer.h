#pragma once
// The front of the frame's list of calls that has looked the same for a
// while, kept as one picture of the output's size: the menu behind a few
// moving pieces, a dialog's backdrop. A frame then copies that picture
// (one copy at its own size, the cheapest call there is) and makes only the
// calls after it. Anything that changes falls out of the picture, which is
// painted again without it once the rest has been still for a while.
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/sdl/DrawList.h"
#include "platform/sdl/SdlHandles.h"

namespace sdl {

class FrameLayer {
public:
    // Frames a call must stay the same before it goes into the picture.
    static constexpr int kSettleFrames = 30;
    // Fewer leading calls than this are not worth a picture.
    static constexpr size_t kMinCalls = 4;

    // Takes this frame's list; returns how many of its leading calls the
    // picture should hold (0: draw the list as it is).
    size_t Settle(const std::vector<DrawOp>& ops, int width, int height);
    // Whether the picture shows exactly the first `count` of these calls.
    bool Holds(const std::vector<DrawOp>& ops, size_t count) const;
    // The picture to paint into, of the output's size; null if it cannot be made.
    SDL_Texture* Target(SDL_Renderer& renderer);
    void MarkPainted(const std::vector<DrawOp>& ops, size_t count) {
        painted_.assign(ops.begin(), ops.begin() + static_cast<std::ptrdiff_t>(std::min(count, ops.size())));
    }
    SDL_Texture* texture() const { return texture_.get(); }

    // A texture the picture may show was painted again: start over.
    void Reset() {
        last_.clear();
        sameFor_.clear();
        painted_.clear();
    }

private:
    std::vector<DrawOp> last_;
    std::vector<int> sameFor_;
    int width_ = 0, height_ = 0;
    TexturePtr texture_;
    int textureWidth_ = 0, textureHeight_ = 0;
    std::vector<DrawOp> painted_;  // the calls the picture was painted from
};

}  // namespace sdl
