/*
 * Names the colour of a square patch of an image by its hue. The six virus sprites are measured
 * first, with the same function that later measures the patch, so both go through the same
 * filters. The patch then gets the number of the sprite whose hue is nearest, unless too few of
 * its pixels are coloured.
 */
#include "ColourProbe.h"

#include <algorithm>
#include <cmath>

namespace windowtest {
namespace {

constexpr int kBins = 36;
// The field's dark squares and the frame's muted purple stay below these.
constexpr float kMinSaturation = 0.45f;
constexpr float kMinValue = 0.40f;
// Less than this share of coloured pixels is an empty cell.
constexpr float kMinShare = 0.12f;

// Goes the short way round the circle: 350 and 10 are 340 apart in a straight line, but 20 here.
float HueDistance(float a, float b) {
    const float d = std::fabs(a - b);
    return std::min(d, 360.0f - d);
}

}  // namespace

HueResult DominantHue(const engine::Image& image, int x0, int y0, int x1, int y1) {
    std::array<int, kBins> bins{};
    std::array<double, kBins> sums{};
    int total = 0, coloured = 0;
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y) {
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) {
            const uint32_t p = image.at(x, y);
            ++total;
            // Pixels that are not nearly opaque still count in the total, so a sprite's clear
            // margin lowers its share.
            if ((p >> 24) < 200) continue;
            const float r = static_cast<float>((p >> 16) & 0xFF) / 255.0f;
            const float g = static_cast<float>((p >> 8) & 0xFF) / 255.0f;
            const float b = static_cast<float>(p & 0xFF) / 255.0f;
            const float mx = std::max({r, g, b}), mn = std::min({r, g, b});
            if (mx < kMinValue || mx <= 0 || (mx - mn) / mx < kMinSaturation) continue;
            const float d = mx - mn;
            // The saturation test above rules out d being zero. With red highest and more blue
            // than green the result is negative: red 1, green 0, blue 0.5 gives -30, which becomes
            // 330.
            float h = mx == r ? std::fmod((g - b) / d, 6.0f) : mx == g ? (b - r) / d + 2 : (r - g) / d + 4;
            h *= 60;
            if (h < 0) h += 360;
            const int bin = std::min(kBins - 1, static_cast<int>(h / (360.0f / kBins)));
            ++bins[static_cast<size_t>(bin)];
            sums[static_cast<size_t>(bin)] += h;
            ++coloured;
        }
    }
    if (coloured == 0 || total == 0) return {};
    const auto best = static_cast<size_t>(std::max_element(bins.begin(), bins.end()) - bins.begin());
    // The mean within the fullest bin, so the hue is finer than the bin's ten degrees.
    return {static_cast<float>(sums[best] / bins[best]), static_cast<float>(coloured) / static_cast<float>(total)};
}

ColourProbe::ColourProbe(const engine::SpriteAtlas& atlas) {
    for (int c = 1; c <= 6; ++c) {
        const engine::Image* sprite = atlas.Sprite(Assets::SpriteNames::Virus(c, 0));
        hues_[static_cast<size_t>(c - 1)] = sprite ? DominantHue(*sprite, 0, 0, sprite->width, sprite->height).hue : -1;
    }
}

PatchColour ColourProbe::At(const engine::Image& image, float cx, float cy, float side) const {
    const int x0 = static_cast<int>(std::lround(cx - side / 2)), y0 = static_cast<int>(std::lround(cy - side / 2));
    const int s = static_cast<int>(std::lround(side));
    const HueResult h = DominantHue(image, x0, y0, x0 + s, y0 + s);
    PatchColour out;
    out.hue = h.hue;
    out.colouredShare = h.share;
    // The hue and share are already set, so a patch left without a colour still shows what was
    // measured.
    if (h.hue < 0 || h.share < kMinShare) return out;
    float nearest = 1000;
    for (int c = 1; c <= 6; ++c) {
        const float d = HueDistance(h.hue, hues_[static_cast<size_t>(c - 1)]);
        if (d < nearest) {
            nearest = d;
            out.colour = c;
        }
    }
    return out;
}

}  // namespace windowtest
