#pragma once
// The back of the world kept as one picture. The sprites at the back of the
// sort order that have looked the same for a while (the backdrop, the field
// and its frame) are drawn once, over the background, into a texture of the
// output's size; each frame then copies that texture instead of filling the
// screen and blending those sprites again, which a software renderer pays
// for in full every frame. Anything that changes falls out of the picture,
// which is redrawn without it.
#include <SDL.h>

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/sdl/SdlHandles.h"

namespace sdl {

// One world sprite as it is put on the screen.
struct WorldDraw {
    SDL_Texture* texture = nullptr;
    SDL_FRect dst{};
    double angle = 0;  // clockwise degrees
    int flip = SDL_FLIP_NONE;
    SDL_Color tint{255, 255, 255, 255};
    bool opaque = false;

    bool operator==(const WorldDraw& o) const {
        return texture == o.texture && dst.x == o.dst.x && dst.y == o.dst.y && dst.w == o.dst.w && dst.h == o.dst.h &&
               angle == o.angle && flip == o.flip && tint.r == o.tint.r && tint.g == o.tint.g && tint.b == o.tint.b &&
               tint.a == o.tint.a && opaque == o.opaque;
    }
};

// What the picture was painted for besides the sprites: the output's size and the background.
struct WorldLayerKey {
    int width = 0, height = 0;
    SDL_Color background{0, 0, 0, 0};
    bool operator==(const WorldLayerKey& o) const {
        return width == o.width && height == o.height && background.r == o.background.r &&
               background.g == o.background.g && background.b == o.background.b && background.a == o.background.a;
    }
};

class WorldLayer {
public:
    // Frames a sprite must look the same before it goes into the picture: an
    // animated sprite changes sooner and stays out, so the picture is not
    // repainted over and over.
    static constexpr int kSettleFrames = 30;

    // Takes this frame's draws, back to front; returns how many of the
    // leading ones the picture should hold (0: draw the frame as usual).
    size_t Settle(const std::vector<WorldDraw>& draws, const WorldLayerKey& key);
    // Whether the picture holds exactly the first `count` of these draws. The
    // draws themselves are compared, not their number: a sprite that changed
    // and then settled again leaves as many draws as before, but another picture.
    bool Holds(const std::vector<WorldDraw>& draws, size_t count) const;

    // The texture to paint into, of the key's size (made or remade as needed); null if it cannot be made.
    SDL_Texture* Target(SDL_Renderer& renderer);
    void MarkPainted(const std::vector<WorldDraw>& draws, size_t count) {
        painted_.assign(draws.begin(), draws.begin() + static_cast<std::ptrdiff_t>(std::min(count, draws.size())));
    }
    SDL_Texture* texture() const { return texture_.get(); }

    // The renderer lost its targets' contents (a device reset): paint again.
    void Invalidate() { painted_.clear(); }

private:
    WorldLayerKey key_;
    std::vector<WorldDraw> last_;
    std::vector<int> sameFor_;  // frames each leading draw has looked the same
    TexturePtr texture_;
    int textureWidth_ = 0, textureHeight_ = 0;
    std::vector<WorldDraw> painted_;  // the draws the picture was painted from
};

}  // namespace sdl
