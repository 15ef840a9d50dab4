#pragma once
// Tells which of the six virus colours a patch of a screenshot shows, by the
// hue most of its bright, saturated pixels share, matched against the hue of
// each colour's own virus sprite in the atlas.
#include <array>
#include <string>

#include "Assets/SpriteAtlas.h"
#include "platform/engine/Image.h"

namespace windowtest {

struct PatchColour {
    int colour = 0;          // 1..6 (the game's colour code), 0: nothing coloured there
    float hue = 0;           // degrees, of the dominant bin
    float colouredShare = 0; // share of the patch's pixels that are bright and saturated
};

class ColourProbe {
public:
    explicit ColourProbe(const engine::SpriteAtlas& atlas);

    // The colour of the square patch of side `side` pixels centred on (cx, cy).
    PatchColour At(const engine::Image& image, float cx, float cy, float side) const;
    float ReferenceHue(int colour) const { return hues_[static_cast<size_t>(colour - 1)]; }

private:
    std::array<float, 6> hues_{};
};

// The dominant hue (degrees) of an image region's bright, saturated pixels,
// and the share of the region's pixels that are such; hue -1 if none are.
struct HueResult {
    float hue = -1;
    float share = 0;
};
HueResult DominantHue(const engine::Image& image, int x0, int y0, int x1, int y1);

}  // namespace windowtest
