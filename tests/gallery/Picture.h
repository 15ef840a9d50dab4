#pragma once
// The gallery's pictures: a frame shrunk to a small reference, and the
// comparison of a render with its reference that tolerates what a player
// would not see (a pixel's edge rounded the other way, a glyph's
// antialiasing a step lighter) but not a missing text or a moved panel.
#include <string>

#include "platform/engine/Image.h"

namespace gallery {

// At most `longSide` pixels on the longer side, each pixel the average of
// the pixels it covers (text stays legible where point sampling would break it).
engine::Image Shrink(const engine::Image& image, int longSide);

// Writes a reference as small as a PNG gets (RGB, the strongest deflate, the
// best filter per row): written rarely, kept in the repository for good.
bool WriteReference(const std::string& path, const engine::Image& image, std::string* error = nullptr);

struct Difference {
    bool sameSize = true;
    long pixels = 0;     // pixels whose difference passes the threshold
    long allowed = 0;    // how many may
    engine::Image map;   // the reference greyed, differing pixels in red
    bool ok() const { return sameSize && pixels <= allowed; }
};

// Both pictures softened by a 3 x 3 blur, then compared pixel by pixel: a
// pixel differs when a channel differs by more than `threshold`. At most
// `share` of the pixels may differ.
Difference Compare(const engine::Image& render, const engine::Image& reference, int threshold = 32,
                   double share = 0.0005);

}  // namespace gallery
