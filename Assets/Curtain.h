#pragma once
// The scene-change curtain: a pair of drapes that close from the outer edges
// towards the bottom middle as "_CutOff" falls, and open again as it rises.
//   cutOff >= 1.1                 nothing covered (every pixel transparent)
//   cutOff <= -0.1 - smoothing    everything covered (every pixel opaque)
// In between, a pixel's opacity falls as cutOff rises, with a soft edge
// `smoothing` wide (0 gives a hard edge).
#include <cstdint>
#include <vector>

#include "platform/engine/Image.h"

namespace Assets {

// A soft edge that reads as cloth rather than a hard wipe.
inline constexpr float kDefaultCurtainSmoothing = 0.12f;

// Holds the precomputed cloth and wipe order for one size; Draw then costs
// one table look-up per pixel.
class CurtainPainter {
public:
    CurtainPainter(int width, int height);

    // Overwrites every pixel of `target`; a target of another size samples the
    // painter's own pixels (nearest).
    void Draw(engine::Image& target, float cutOff, float smoothing) const;

    int width() const { return width_; }
    int height() const { return height_; }

private:
    static constexpr int kLevels = 4096;
    int width_, height_;
    std::vector<uint16_t> order_;  // 0..kLevels-1: when the pixel is covered
    std::vector<uint32_t> cloth_;  // opaque colour, alpha bits unused
};

// Draws the curtain for a 540 x 960 cloth (built on first use and kept),
// scaled to `target`'s size.
void DrawCurtain(engine::Image& target, float cutOff, float smoothing);

}  // namespace Assets
