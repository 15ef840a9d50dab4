/*
 * Paints the large images: the playing field with its frame, two backdrops and the title logo.
 * Each function works from back to front, since later layers blend over what is already there. The
 * backdrops share helpers that lay a gradient, add smooth light from a coarse grid and scatter
 * translucent shapes. The scattering uses constant seeds, and the order of the random draws
 * decides the layout, so adding or moving a draw changes the picture.
 */
#include "Assets/art/SceneryArt.h"

#include <vector>

#include "Assets/SpriteNames.h"
#include "Assets/art/ColourStyle.h"
#include "Assets/art/EffectArt.h"
#include "Assets/art/Glyphs.h"
#include "Assets/art/Sdf.h"
#include "Assets/support/Rng.h"

namespace Assets::art {
namespace {

using sdf::kPi;

// The dark outline colour shared by the field frame and the logo.
const Color kInk = Rgb(0x1B1030);

// Spreads the stops evenly from the first row to the last. With 3 stops the last row gives t = 2;
// capping i at 1 makes it a full blend into stops[2] instead of a read past the end. It needs at
// least two stops and two rows. It overwrites every pixel, so it must run before other layers.
void VerticalGradient(Image& img, const Color* stops, int count) {
    for (int y = 0; y < img.height; ++y) {
        const float t = static_cast<float>(y) / static_cast<float>(img.height - 1) * static_cast<float>(count - 1);
        const int i = std::min(static_cast<int>(t), count - 2);
        const uint32_t p = Pack(Mix(stops[i], stops[i + 1], t - static_cast<float>(i)));
        for (int x = 0; x < img.width; ++x) img.at(x, y) = p;
    }
}

// Faint pills drifting in the background, in the three pill colours.
void ScatterCapsules(Image& img, uint32_t seed, int count, float alphaLo, float alphaHi, float sizeLo, float sizeHi) {
    Rng rng(seed);
    const float w = static_cast<float>(img.width), h = static_cast<float>(img.height);
    for (int i = 0; i < count; ++i) {
        const float cx = rng.Range(0, w), cy = rng.Range(0, h);
        // The capsule reaches len / 2 + 0.42 * len = 0.92 * len from its centre, so the box of
        // radius len below holds it whole.
        const float len = rng.Range(sizeLo, sizeHi), r = len * 0.42f;
        // Half a turn covers every slant, as the two end colours are picked independently.
        const float a = rng.Range(0, kPi);
        const float dx = std::cos(a) * len / 2, dy = std::sin(a) * len / 2;
        const float alpha = rng.Range(alphaLo, alphaHi);
        const Color left = StyleOf(1 + rng.Below(3)).base, right = StyleOf(1 + rng.Below(3)).base;
        FillSdf(img, Around(cx, cy, len), [&](float x, float y) { return sdf::Capsule(x, y, cx - dx, cy - dy, cx + dx, cy + dy, r); },
                [&](float x, float y) {
                    // The sign of the dot product tells which side of the middle the point is on;
                    // negative is the end at (cx - dx, cy - dy).
                    const bool first = (x - cx) * dx + (y - cy) * dy < 0;
                    // Only points above the centre are lightened, up to 1.35 at a height of r.
                    const float shade = 1.0f + 0.35f * Clamp01((cy - y) / r);
                    return WithAlpha(Shade(first ? left : right, shade), alpha);
                });
    }
}

void Bokeh(Image& img, uint32_t seed, int count, const Color& tint) {
    Rng rng(seed);
    for (int i = 0; i < count; ++i) {
        const float cx = rng.Range(0, static_cast<float>(img.width)), cy = rng.Range(0, static_cast<float>(img.height));
        const float r = rng.Range(10, 46), a = rng.Range(0.03f, 0.09f);
        FillSdf(img, Around(cx, cy, r), [&](float x, float y) { return sdf::Circle(x, y, cx, cy, r); }, [&](float x, float y) {
            // Discs are fainter in the middle than at the rim: with a = 0.05, alpha goes from 0.03
            // to about 0.05.
            const float k = sdf::Length(x - cx, y - cy) / r;
            return WithAlpha(tint, a * (0.6f + 0.4f * k * k));
        });
    }
}

// Smooth lighting evaluated on a coarse grid and interpolated: the backdrops'
// glows and rays have no detail finer than a few pixels.
template <class F>
std::vector<float> CoarseField(int width, int height, int step, F f) {
    // The two extra columns and rows give each pixel a grid neighbour to its right and below. For
    // width 10 and step 4 the last pixel lies in cell 2 and needs column 3, and cw is 4.
    const int cw = width / step + 2, ch = height / step + 2;
    std::vector<float> coarse(static_cast<size_t>(cw) * static_cast<size_t>(ch));
    for (int j = 0; j < ch; ++j)
        for (int i = 0; i < cw; ++i) coarse[static_cast<size_t>(j * cw + i)] = f(static_cast<float>(i * step), static_cast<float>(j * step));
    std::vector<float> out(static_cast<size_t>(width) * static_cast<size_t>(height));
    const float inv = 1.0f / static_cast<float>(step);
    for (int y = 0; y < height; ++y) {
        // Grid point j sits exactly on pixel row j * step, so the remainder is the blend weight
        // towards the next row.
        const int j = y / step;
        const float fy = static_cast<float>(y % step) * inv;
        for (int x = 0; x < width; ++x) {
            const int i = x / step;
            const float fx = static_cast<float>(x % step) * inv;
            const float* r0 = &coarse[static_cast<size_t>(j * cw + i)];
            const float* r1 = r0 + cw;
            // Blends along x on the grid rows above and below, then between the two along y.
            out[static_cast<size_t>(y * width + x)] = Lerp(Lerp(r0[0], r0[1], fx), Lerp(r1[0], r1[1], fx), fy);
        }
    }
    return out;
}

}  // namespace

// Works in two passes: one cell is computed as colours, then repeated over the field while the
// glass effects, which depend on the position in the whole field, are added. Colours stay as
// floats until the final Pack, so rounding happens once.
Image DrawFieldBackground() {
    const int cell = kPixelsPerCell;
    Image img(kFieldColumns * cell, kFieldRows * cell);
    const float w = static_cast<float>(img.width), h = static_cast<float>(img.height);
    // Each cell a slightly lighter tile with a soft top light; one tile serves them all.
    std::vector<Color> tile(static_cast<size_t>(cell * cell));
    const float half = static_cast<float>(cell) / 2;
    for (int y = 0; y < cell; ++y) {
        for (int x = 0; x < cell; ++x) {
            const float lx = static_cast<float>(x) + 0.5f, ly = static_cast<float>(y) + 0.5f;
            // The same coverage ramp as FillSdf, used here as a blend weight. The tile stops 2
            // pixels short of the cell edge, leaving 4 pixel grooves between neighbours.
            const float inside = Clamp01(0.5f - sdf::RoundBox(lx, ly, half, half, half - 2.0f, half - 2.0f, 7.0f));
            Color c = Mix(Rgb(0x120A26, 0.9f), Rgb(0x1D1440, 0.9f), inside);
            // The top light is strongest, close to 40 percent, at the top of the cell and gone by
            // the middle.
            tile[static_cast<size_t>(y * cell + x)] = Mix(c, Rgb(0x2A2058, 0.9f), inside * Clamp01((half - ly) / half) * 0.4f);
        }
    }
    for (int y = 0; y < img.height; ++y) {
        const float py = static_cast<float>(y) + 0.5f;
        const float ey = std::abs(py / h - 0.5f) * 2;
        for (int x = 0; x < img.width; ++x) {
            const float px = static_cast<float>(x) + 0.5f;
            Color c = tile[static_cast<size_t>((y % cell) * cell + x % cell)];
            // The glass: a broad diagonal sheen and a darker rim.
            const float u = (px * 0.6f + py * 0.25f - w * 0.45f) / 60.0f;
            // Passing c.a keeps the tile's transparency unchanged by the sheen.
            c = Mix(c, Rgb(0x6A5AB0, c.a), 0.12f / (1.0f + u * u * u * u));
            // The larger of the two offsets makes the rim follow the rectangle. The sixth power
            // holds the darkening to the border: 25 percent at the edge, but under half a percent
            // halfway out.
            const float e = std::max(std::abs(px / w - 0.5f) * 2, ey), e2 = e * e;
            c = Shade(c, 1.0f - 0.25f * e2 * e2 * e2);
            img.at(x, y) = Pack(c);
        }
    }
    return img;
}

Image DrawFieldFrame() {
    const int b = kFieldFrameBorder;
    const int fw = kFieldColumns * kPixelsPerCell, fh = kFieldRows * kPixelsPerCell;
    Image img(fw + 2 * b, fh + 2 * b);
    const float cx = static_cast<float>(img.width) / 2, cy = static_cast<float>(img.height) / 2;
    const float ow = cx, oh = cy;
    const float iw = static_cast<float>(fw) / 2, ih = static_cast<float>(fh) / 2;
    // Both shapes take a grow amount in pixels, and a negative one shrinks them. The corner radius
    // changes by the same amount, so the rings stay parallel round the corners.
    auto outer = [&](float x, float y, float grow) { return sdf::RoundBox(x, y, cx, cy, ow - 1 + grow, oh - 1 + grow, 22 + grow); };
    auto hole = [&](float x, float y, float grow) { return sdf::RoundBox(x, y, cx, cy, iw + grow, ih + grow, 6 + grow); };
    const Box all = Whole(img);
    // The larger of outer and negated hole is the outer shape with the hole cut out, so the middle
    // is left unpainted for the field.
    FillSdf(img, all, [&](float x, float y) { return std::max(outer(x, y, 0), -hole(x, y, 0)); }, kInk);
    // Pulling both edges in by 3 pixels leaves the ink showing as an outline on either side.
    FillSdf(img, all, [&](float x, float y) { return std::max(outer(x, y, -3), -hole(x, y, 3)); }, [&](float x, float y) {
        // Candy-coloured bezel, lit from the upper left.
        const float t = Clamp01((x / static_cast<float>(img.width)) * 0.4f + (y / static_cast<float>(img.height)) * 0.6f);
        return Mix(Rgb(0xC9B8FF), Rgb(0x5B45B8), t);
    });
    // Bevel highlight and an inner lip.
    FillSdf(img, all, [&](float x, float y) { return std::abs(outer(x, y, -5)) - 1.2f; }, Rgb(0xFFFFFF, 0.45f));
    FillSdf(img, all, [&](float x, float y) { return std::abs(hole(x, y, 2.5f)) - 1.0f; }, Rgb(0x0B0618, 0.8f));
    // Rivets down the sides.
    for (int i = 0; i < 6; ++i) {
        // Spaces six rivets evenly, the first 60 pixels below the top and the last 60 above the
        // bottom. The inner loop puts one in the middle of each side border.
        const float ry = cy - oh + 60 + static_cast<float>(i) * (2 * oh - 120) / 5;
        for (const float rx : {static_cast<float>(b) / 2 + 0.5f, static_cast<float>(img.width) - static_cast<float>(b) / 2 - 0.5f}) {
            FillSdf(img, Around(rx, ry, 5), [&](float x, float y) { return sdf::Circle(x, y, rx, ry, 3.2f); }, Rgb(0xFFFFFF, 0.55f));
        }
    }
    return img;
}

Image DrawLevelBackdrop() {
    Image img(kBackdropWidth, kBackdropHeight);
    const Color stops[] = {Rgb(0x17123F), Rgb(0x2A1456), Rgb(0x3D1558)};
    VerticalGradient(img, stops, 3);
    // Soft diagonal light bands and a fine dot grid.
    const std::vector<float> bands = CoarseField(img.width, img.height, 4, [](float x, float y) {
        // The value depends on x + y alone, so it is constant along each diagonal. The product of
        // two sines at different rates makes the bands uneven, and squaring keeps the blend
        // between 0 and 0.18.
        const float u = (x + y) * 0.012f;
        const float band = 0.5f + 0.5f * std::sin(u) * std::sin(u * 0.37f + 1.0f);
        return 0.18f * band * band;
    });
    const Color light = Rgb(0x5A3C9A);
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            Color c = Mix(Unpack(img.at(x, y)), light, bands[static_cast<size_t>(y * img.width + x)]);
            // Marks one pixel in each 24 by 24 block, near its middle, with a faint 8 percent of
            // white.
            if (x % 24 == 12 && y % 24 == 12) c = Mix(c, Rgb(0xFFFFFF), 0.08f);
            img.at(x, y) = Pack(c);
        }
    }
    // These blend over the finished gradient and bands; the loop above would otherwise tint them
    // too.
    Bokeh(img, 11, 26, Rgb(0xB9A4FF));
    ScatterCapsules(img, 7, 28, 0.07f, 0.14f, 30, 64);
    return img;
}

Image DrawStartBackdrop() {
    Image img(kBackdropWidth, kBackdropHeight);
    const Color stops[] = {Rgb(0xFF8A5B), Rgb(0xD0428F), Rgb(0x6A2A9A), Rgb(0x22144E)};
    VerticalGradient(img, stops, 4);
    const float ox = static_cast<float>(img.width) / 2, oy = 190;
    // Sun rays around the logo, fading with distance, and a warm glow behind it.
    const std::vector<float> rays = CoarseField(img.width, img.height, 3, [&](float x, float y) {
        const float dx = x - ox, dy = y - oy;
        // Multiplying the angle by a whole number gives 14 rays and lets the pattern close where
        // atan2 jumps from pi to -pi. A fractional factor would show a seam there.
        const float ray = SmoothStep(0.1f, 0.5f, std::cos(std::atan2(dy, dx) * 14.0f));
        // Rays add at most 10 percent, and fall to about 37 percent of that 520 pixels out.
        return 0.1f * ray * std::exp(-sdf::Length(dx, dy) / 520.0f);
    });
    // The glow is a bell curve with a spread of 150 pixels, smoother than the rays, so a coarser
    // grid of 6 is enough.
    const std::vector<float> glow = CoarseField(img.width, img.height, 6, [&](float x, float y) {
        const float dx = x - ox, dy = y - oy;
        return 0.35f * std::exp(-(dx * dx + dy * dy) / (2 * 150.0f * 150.0f));
    });
    const Color rayColour = Rgb(0xFFE8B0), glowColour = Rgb(0xFFF0C8);
    // The two fields are stored row by row like the pixels, so one index serves all three.
    for (size_t i = 0; i < img.pixels.size(); ++i) {
        const Color c = Mix(Unpack(img.pixels[i]), rayColour, rays[i]);
        img.pixels[i] = Pack(Mix(c, glowColour, glow[i]));
    }
    Bokeh(img, 23, 22, Rgb(0xFFFFFF));
    ScatterCapsules(img, 5, 22, 0.1f, 0.22f, 36, 84);
    for (int i = 0; i < 10; ++i) {
        // A generator for each sparkle keeps the earlier ones in place when the count changes.
        Rng rng(static_cast<uint32_t>(100 + i));
        PaintSparkle(img, rng.Range(20, 520), rng.Range(20, 940), rng.Range(5, 11), Rgb(0xFFFFFF, rng.Range(0.4f, 0.8f)));
    }
    return img;
}

Image DrawTitleLogo() {
    Image img(480, 150);
    const char* word = "PILLFALL";
    const float unit = 50.0f, pen = 8.5f, gap = 0.3f;
    float total = 0;
    // The gap is counted between letters and not after the last. PILLFALL has 6.2 units of letters
    // and 2.1 of gaps, so 8.3 * 50 = 415 pixels, and the word starts at x 32.5.
    for (const char* p = word; *p; ++p) total += GlyphWidth(*p) + (p[1] ? gap : 0.0f);
    float x0 = (static_cast<float>(img.width) - total * unit) / 2;
    // One entry for each letter of the word, so a longer word needs more entries here.
    const int palette[] = {1, 2, 3, 2, 1, 3, 2, 1};
    for (int i = 0; word[i]; ++i) {
        const char ch = word[i];
        // Lifts or lowers each letter by up to 6 pixels, so the word runs along a gentle wave.
        const float bob = 6.0f * std::sin(static_cast<float>(i) * 1.1f);
        const float oy = 38.0f + bob;
        const sdf::Stroke g = GlyphStroke(ch).Placed(x0, oy, unit, unit);
        float bx0, by0, bx1, by1;
        g.Bounds(bx0, by0, bx1, by1);
        // The bounds cover the bare stroke, so the box adds room for the pen and the outline. The
        // shadow reaches pen + 12 below the stroke, hence the larger margin at the bottom.
        const Box box{static_cast<int>(bx0 - pen - 12), static_cast<int>(by0 - pen - 12), static_cast<int>(bx1 + pen + 12),
                      static_cast<int>(by1 + pen + 14)};
        const Color base = StyleOf(palette[i]).base;
        const float top = by0, height = by1 - by0;
        // Each layer is narrower than the one before: shadow, ink, white, then the letter's face.
        // That leaves rings of 3 pixels of ink and 4 of white. pen is half the stroke's width, so
        // the face is 17 pixels across.
        FillSdf(img, box, [&](float x, float y) { return g.Distance(x, y - 5) - pen - 7; }, Rgb(0x1A0A30, 0.45f));
        FillSdf(img, box, [&](float x, float y) { return g.Distance(x, y) - pen - 7; }, kInk);
        FillSdf(img, box, [&](float x, float y) { return g.Distance(x, y) - pen - 4; }, Rgb(0xFFFFFF));
        if (ch == 'I') {
            // The I is a pill: red over blue with a seam.
            FillSdf(img, box, [&](float x, float y) { return g.Distance(x, y) - pen; }, [&](float x, float y) {
                const Color c = y < top + height / 2 ? StyleOf(1).base : StyleOf(2).base;
                // Shading runs across the stroke from 1.3 at the left to 0.85 at the right, which
                // makes the upright pill look round.
                const float side = Clamp01((x - (bx0 - pen)) / (2 * pen));
                return Shade(c, 1.3f - 0.45f * side);
            });
            // The seam is a band 2.4 pixels high at the middle, cut to the pill's own outline.
            FillSdf(img, box, [&](float x, float y) { return std::max(g.Distance(x, y) - pen, std::abs(y - top - height / 2) - 1.2f); },
                    Shade(StyleOf(2).base, 0.5f));
        } else {
            FillSdf(img, box, [&](float x, float y) { return g.Distance(x, y) - pen; }, [&](float, float y) {
                const float t = Clamp01((y - top + pen) / (height + 2 * pen));
                // Brightness drops from 1.18 to 1.05 at t = 0.45 on purpose of the formula's two
                // branches, giving a visible gloss edge.
                return t < 0.45f ? Shade(base, 1.45f - 0.6f * t) : Shade(base, 1.05f - 0.4f * (t - 0.45f));
            });
        }
        // Moves on by the letter and its gap: after P that is (0.9 + 0.3) * 50 = 60 pixels.
        x0 += (GlyphWidth(ch) + gap) * unit;
    }
    PaintSparkle(img, 30, 30, 14, Rgb(0xFFFFFF));
    PaintSparkle(img, 452, 118, 11, Rgb(0xFFF2A8));
    return img;
}

}  // namespace Assets::art
