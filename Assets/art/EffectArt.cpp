/*
 * Paints the burst frames, bonus decorations, cell flash and spinner frames, each into a new
 * transparent-background image built up from distance-field fills. The animated pictures depend
 * only on their arguments: a frame is computed directly from its number, never from the frame
 * before, so frames can be painted in any order. ShardDistance, PaintStar and PaintSparkle supply
 * the shapes that the larger pictures share. Within a picture, the order of the fills is the
 * stacking order, from back to front.
 */
#include "Assets/art/EffectArt.h"

#include "Assets/SpriteNames.h"
#include "Assets/art/ColourStyle.h"
#include "Assets/art/Sdf.h"
#include "Assets/support/Rng.h"

namespace Assets::art {
namespace {

using sdf::kPi;

// Returns the distance from a point to a shard's edge, negative inside. The point is turned back
// by the angle, so each shape can be measured upright at the origin.
float ShardDistance(Shard kind, float x, float y, float cx, float cy, float r, float angle) {
    // Into the shard's own frame.
    const float c = std::cos(angle), s = std::sin(angle);
    const float lx = (x - cx) * c + (y - cy) * s, ly = -(x - cx) * s + (y - cy) * c;
    switch (kind) {
        case Shard::Triangle: return sdf::Star(lx, ly, 0, 0, r * 1.25f, r * 0.38f, 3, 0);
        case Shard::Square: return sdf::RoundBox(lx, ly, 0, 0, r * 0.8f, r * 0.8f, r * 0.2f);
        case Shard::Dot: break;
    }
    return sdf::Circle(lx, ly, 0, 0, r);
}

// Fills the star grown by edgeWidth first, then the plain star over it, so only a rim of the edge
// colour remains. The face shades from lighter at the top point to darker at the bottom.
void PaintStar(Image& img, float cx, float cy, float outer, float inner, int points, float rot, const Color& fill,
               const Color& edge, float edgeWidth) {
    const Box box = Around(cx, cy, outer + edgeWidth + 2);
    FillSdf(img, box, [&](float x, float y) { return sdf::Star(x, y, cx, cy, outer, inner, points, rot) - edgeWidth; }, edge);
    FillSdf(img, box, [&](float x, float y) { return sdf::Star(x, y, cx, cy, outer, inner, points, rot); },
            [&](float, float y) {
                const float t = Clamp01((y - (cy - outer)) / (2 * outer));
                return Mix(Shade(fill, 1.35f), Shade(fill, 0.85f), t);
            });
}

}  // namespace

// Paints a thin four-pointed star with a white core. The core is always opaque white, even when c
// is translucent.
void PaintSparkle(Image& img, float cx, float cy, float radius, const Color& c) {
    const Box box = Around(cx, cy, radius + 2);
    FillSdf(img, box, [&](float x, float y) { return sdf::Star(x, y, cx, cy, radius, radius * 0.22f, 4, -kPi / 2); }, c);
    FillSdf(img, box, [&](float x, float y) { return sdf::Circle(x, y, cx, cy, radius * 0.22f); }, Rgb(0xFFFFFF));
}

Image DrawKillEffect(int colour, int frame, int size) {
    Image img(size, size);
    const ColourStyle st = StyleOf(colour);
    // Frames 0 to 7 map to t from 0 to 1. Dividing by the count minus one makes the last frame
    // land exactly on 1.
    const float t = static_cast<float>(frame) / static_cast<float>(kKillEffectFrames - 1);
    // Fast at first, then settling: frame 1 has t = 0.14 but ease is already 0.27.
    const float ease = 1.0f - (1.0f - t) * (1.0f - t);
    const float fade = 1.0f - 0.88f * t * t;  // the last frame keeps a faint trace
    const float c = static_cast<float>(size) / 2, unit = static_cast<float>(size) / 72.0f;

    // Flash, then a ring that thins as it spreads.
    if (t < 0.5f) {
        // A soft glow in the colour, brightest in the middle.
        const float r = unit * (10.0f + 26.0f * t);
        // The glow fades to nothing at t = 0.5, so with eight frames it shows in frames 0 to 3;
        // frame 3 still has about 0.14 of strength.
        const float strength = 0.95f * (1.0f - t / 0.5f);
        FillSdf(img, Around(c, c, r), [&](float x, float y) { return sdf::Circle(x, y, c, c, r); }, [&](float x, float y) {
            const float k = 1.0f - sdf::Length(x - c, y - c) / r;
            return WithAlpha(Shade(st.base, 1.7f), strength * k * k);
        });
    }
    // On the 72-pixel picture the radius grows from 8 to 32 while the width shrinks from 3.6 to
    // 0.4, staying inside the 36-pixel half size.
    const float ringR = unit * (8.0f + 24.0f * ease), ringW = unit * (3.2f * (1.0f - t) + 0.4f);
    FillSdf(img, Around(c, c, ringR + ringW), [&](float x, float y) { return sdf::Ring(x, y, c, c, ringR, ringW); }, WithAlpha(Shade(st.base, 1.3f), 0.9f * fade));

    // Shards shaped like the colour's own marks fly out and spin.
    Rng rng(static_cast<uint32_t>(colour) * 977u);
    // The generator is seeded by colour alone, so each frame draws the same random numbers and a
    // shard keeps its direction, speed and size factor throughout the burst. Drawing a number only
    // in some frames, or changing the order of the draws, would make shards jump between frames.
    for (int i = 0; i < 9; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / 9.0f + rng.Signed() * 0.25f;
        const float speed = rng.Range(0.75f, 1.0f);
        const float dist = unit * (5.0f + 25.0f * ease * speed);
        const float r = unit * (5.2f - 3.0f * t) * rng.Range(0.8f, 1.1f);
        const float spin = a + t * 4.0f * (i % 2 ? 1.0f : -1.0f);
        // Even shards take the first shape and odd ones the second, five against four, so a mixed
        // colour shows the marks of both parents.
        const Shard kind = i % 2 ? st.shardB : st.shardA;
        const float sx = c + std::cos(a) * dist, sy = c + std::sin(a) * dist + unit * 6.0f * t * t;  // a touch of gravity
        // The box must hold the outlined shard at any spin. A triangle's points reach 1.25 times
        // its radius, hence the margin over r.
        const Box box = Around(sx, sy, r * 1.6f + 2);
        FillSdf(img, box, [&](float x, float y) { return ShardDistance(kind, x, y, sx, sy, r + unit * 1.2f, spin); },
                WithAlpha(Shade(st.base, 0.4f), fade));
        FillSdf(img, box, [&](float x, float y) { return ShardDistance(kind, x, y, sx, sy, r, spin); },
                [&](float, float y) { return WithAlpha(Shade(st.base, y < sy ? 1.35f : 1.0f), fade); });
    }
    // The sparkle shrinks by one unit per frame, from 8 in frame 1 to 5 in frame 4.
    if (frame >= 1 && frame <= 4) PaintSparkle(img, c + unit * 14, c - unit * 12, unit * (9 - frame), Rgb(0xFFFFFF, fade));
    return img;
}

// Strengths of 1 or less give sparkles, 2 gives a single star, and anything else gives the full
// burst. The canvas grows with them: 72, 88, then 128 pixels.
Image DrawBonusDecoration(int strength) {
    const Color gold = Rgb(0xFFC93C), edge = Rgb(0x6B2C00);
    if (strength <= 1) {
        Image img(72, 72);
        PaintSparkle(img, 22, 26, 15, Rgb(0xFFF2A8));
        PaintSparkle(img, 50, 18, 10, Rgb(0xFFFFFF));
        PaintSparkle(img, 46, 50, 12, Rgb(0xFFE066));
        return img;
    }
    if (strength == 2) {
        Image img(88, 88);
        PaintStar(img, 44, 46, 36, 16, 5, -kPi / 2, gold, edge, 3.0f);
        FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Ellipse(x, y, 36, 34, 7, 4); }, Rgb(0xFFFFFF, 0.6f));
        PaintSparkle(img, 74, 16, 9, Rgb(0xFFFFFF));
        return img;
    }
    Image img(128, 128);
    const float c = 64;
    // Alternating long and short rays behind a big star.
    for (int i = 0; i < 16; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / 16.0f;
        const float len = i % 2 ? 44.0f : 62.0f;
        const float ex = c + std::cos(a) * len, ey = c + std::sin(a) * len;
        // Corners are sorted with min and max because a ray may point left or up. The 8-pixel
        // margin covers the ray's greatest half width, 6.
        const Box rayBox{static_cast<int>(std::min(c, ex)) - 8, static_cast<int>(std::min(c, ey)) - 8,
                         static_cast<int>(std::max(c, ex)) + 8, static_cast<int>(std::max(c, ey)) + 8};
        FillSdf(img, rayBox, [&](float x, float y) {
            const float d = sdf::Segment(x, y, c, c, ex, ey);
            // Projects the pixel onto the ray, 0 at the centre and 1 at the tip, so the half width
            // tapers from 6 to 0.5.
            const float along = Clamp01(((x - c) * std::cos(a) + (y - c) * std::sin(a)) / len);
            return d - (5.5f * (1.0f - along) + 0.5f);
        }, i % 2 ? Rgb(0xFF7A3C, 0.85f) : Rgb(0xFFE27A, 0.9f));
    }
    PaintStar(img, c, c + 2, 42, 19, 5, -kPi / 2, gold, edge, 3.5f);
    PaintStar(img, c, c + 2, 22, 10, 5, -kPi / 2, Rgb(0xFFF3B0), Rgb(0xFFB020), 1.5f);
    PaintSparkle(img, 18, 22, 11, Rgb(0xFFFFFF));
    PaintSparkle(img, 108, 100, 9, Rgb(0xFFFFFF));
    return img;
}

Image DrawCellFlash(int size) {
    Image img(size, size);
    const float c = static_cast<float>(size) / 2, half = c - 1;
    FillSdf(img, Whole(img), [&](float x, float y) { return sdf::RoundBox(x, y, c, c, half, half, half * 0.35f); },
            [&](float x, float y) {
                // Brightest in the middle, so neighbouring flashes read as one line, not a grid.
                const float k = 1.0f - 0.45f * Clamp01(sdf::Length(x - c, y - c) / (half * 1.3f));
                // For a 40-pixel flash, alpha is 1 at the centre, about 0.65 at the middle of a
                // side and no lower than 0.55 near the corners.
                return WithAlpha(Rgb(0xFFFFFF), k);
            });
    return img;
}

Image DrawSpinner(int size, int frame) {
    Image img(size, size);
    const float c = static_cast<float>(size) / 2, r = c - 4, w = static_cast<float>(size) * 0.09f;
    const auto ring = [&](float x, float y) { return std::fabs(sdf::Length(x - c, y - c) - r) - w / 2; };
    FillSdf(img, Whole(img), ring, [&](float x, float y) {
        // The arc brightens clockwise from the top through three quarters of the turn.
        float a = std::atan2(x - c, -(y - c)) / (2 * kPi) - static_cast<float>(frame) / kSpinnerFrames;
        // Wraps the angle into 0..1 turns after the frame's offset is taken off. In frame 2 the
        // top gives 0 - 0.25 = -0.25, which becomes 0.75, the start of the dim quarter.
        a -= std::floor(a);
        // Brightness climbs to full just before 0.75 and then drops at once to 0, giving the arc a
        // sharp head. The remaining quarter still shows at 0.35 alpha, so the ring stays whole.
        const float lit = a < 0.75f ? a / 0.75f : 0.0f;
        return WithAlpha(Mix(Rgb(0x8C7BC8), Rgb(0xFFFFFF), lit), 0.35f + 0.65f * lit);
    });
    return img;
}

}  // namespace Assets::art
