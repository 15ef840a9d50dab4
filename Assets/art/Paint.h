#pragma once
// Software painting for the procedural sprites: shapes are signed distance
// functions (negative inside, in pixels), so every edge comes out antialiased
// from the same one-pixel coverage ramp. Pixels are straight (not premultiplied)
// 0xAARRGGBB, as engine::Image stores them.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/Image.h"

namespace Assets::art {

using engine::Color;
using engine::Image;

inline float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * t; }
inline float SmoothStep(float e0, float e1, float x) {
    const float t = Clamp01((x - e0) / (e1 - e0));
    return t * t * (3.0f - 2.0f * t);
}

inline Color Rgb(uint32_t hex, float alpha = 1.0f) {
    return {static_cast<float>((hex >> 16) & 0xFF) / 255.0f, static_cast<float>((hex >> 8) & 0xFF) / 255.0f,
            static_cast<float>(hex & 0xFF) / 255.0f, alpha};
}
inline Color Mix(const Color& a, const Color& b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
// k < 1 darkens, k > 1 brightens towards white without changing alpha.
inline Color Shade(const Color& c, float k) {
    if (k <= 1.0f) return {c.r * k, c.g * k, c.b * k, c.a};
    const float t = Clamp01(k - 1.0f);
    return {Lerp(c.r, 1.0f, t), Lerp(c.g, 1.0f, t), Lerp(c.b, 1.0f, t), c.a};
}
inline Color WithAlpha(const Color& c, float a) { return {c.r, c.g, c.b, a}; }
inline Color Grey(const Color& c) {
    const float l = 0.3f * c.r + 0.55f * c.g + 0.15f * c.b;
    return {l, l, l, c.a};
}

inline Color Unpack(uint32_t p) {
    return {static_cast<float>((p >> 16) & 0xFF) / 255.0f, static_cast<float>((p >> 8) & 0xFF) / 255.0f,
            static_cast<float>(p & 0xFF) / 255.0f, static_cast<float>(p >> 24) / 255.0f};
}
inline uint8_t ToByte(float v) { return static_cast<uint8_t>(Clamp01(v) * 255.0f + 0.5f); }
inline uint32_t Pack(const Color& c) { return engine::PackArgb(ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)); }

// Source-over of colour c, scaled by coverage, onto one pixel.
inline void BlendPixel(Image& img, int x, int y, const Color& c, float coverage) {
    const float sa = c.a * coverage;
    if (sa <= 0.0f) return;
    uint32_t& p = img.at(x, y);
    if (sa >= 1.0f || (p >> 24) == 0) {
        p = Pack(WithAlpha(c, std::min(sa, 1.0f)));
        return;
    }
    const Color d = Unpack(p);
    const float da = d.a * (1.0f - sa);
    const float oa = sa + da;
    p = Pack({(c.r * sa + d.r * da) / oa, (c.g * sa + d.g * da) / oa, (c.b * sa + d.b * da) / oa, oa});
}

struct Box {
    int x0, y0, x1, y1;  // half-open: [x0, x1) x [y0, y1)
};
inline Box Around(float cx, float cy, float radius) {
    return {static_cast<int>(std::floor(cx - radius - 1)), static_cast<int>(std::floor(cy - radius - 1)),
            static_cast<int>(std::ceil(cx + radius + 1)), static_cast<int>(std::ceil(cy + radius + 1))};
}
inline Box Whole(const Image& img) { return {0, 0, img.width, img.height}; }

// Paints every pixel of `box` whose centre is inside `dist` (a signed distance
// in pixels) with the colour `shader` gives for that point.
template <class Dist, class Shader>
void FillSdf(Image& img, Box box, Dist dist, Shader shader) {
    box.x0 = std::max(box.x0, 0);
    box.y0 = std::max(box.y0, 0);
    box.x1 = std::min(box.x1, img.width);
    box.y1 = std::min(box.y1, img.height);
    for (int y = box.y0; y < box.y1; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        for (int x = box.x0; x < box.x1; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            const float coverage = Clamp01(0.5f - dist(px, py));
            if (coverage <= 0.0f) continue;
            BlendPixel(img, x, y, shader(px, py), coverage);
        }
    }
}

template <class Dist>
void FillSdf(Image& img, Box box, Dist dist, const Color& c) {
    FillSdf(img, box, dist, [&c](float, float) { return c; });
}

// Copies `src` over `dst` with its top-left corner at (x, y).
void Blit(Image& dst, const Image& src, int x, int y, float opacity = 1.0f);
// Blit with the centre of `src` at (cx, cy).
void BlitCentered(Image& dst, const Image& src, float cx, float cy, float opacity = 1.0f);
// Quarter turns clockwise.
Image RotateQuarter(const Image& src, int turns);
// Box-filtered resize, for the small copies in the how-to-play pages.
Image Resize(const Image& src, int width, int height);
// Multiplies every pixel's alpha by `opacity`.
void Fade(Image& img, float opacity);

}  // namespace Assets::art
