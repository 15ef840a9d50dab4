/*
 * Draws the two digit styles, each on a fixed-size canvas, by filling distance fields layer over
 * layer. The bonus digit strokes a glyph three times, as shadow, outline and face, while the HUD
 * digit is assembled from seven line segments. Later fills cover earlier ones, so the order of the
 * calls decides what stays visible.
 */
#include "Assets/art/DigitArt.h"

#include <array>

#include "Assets/art/Glyphs.h"

namespace Assets::art {

Image DrawBonusDigit(int digit) {
    const int w = 40, h = 52;
    Image img(w, h);
    const float pen = 4.6f;           // half width of the stroke
    const float ox = 9.0f, oy = 8.0f;  // room for outline and shadow
    const sdf::Stroke g = GlyphStroke(static_cast<char>('0' + digit)).Placed(ox, oy, 21.0f, 24.0f);
    const Box all = Whole(img);
    // Sampling at x - 1.5, y - 2.5 moves the shadow right and down. It is 0.2 wider than the
    // outline, which is painted over it next.
    FillSdf(img, all, [&](float x, float y) { return g.Distance(x - 1.5f, y - 2.5f) - pen - 3.2f; }, Rgb(0x2A0A2A, 0.6f));
    FillSdf(img, all, [&](float x, float y) { return g.Distance(x, y) - pen - 3.0f; }, Rgb(0xC8265A));
    FillSdf(img, all, [&](float x, float y) { return g.Distance(x, y) - pen; }, [&](float, float y) {
        // Squaring t keeps the upper part nearly white: at y = 26, t is 0.5 but only a quarter of
        // the gold is mixed in.
        const float t = Clamp01((y - oy) / 36.0f);
        return Mix(Rgb(0xFFFFFF), Rgb(0xFFD84A), t * t);
    });
    return img;
}

Image DrawHudDigit(int digit) {
    const int w = 28, h = 46;
    Image img(w, h);
    // Segments a..g: top, upper right, lower right, bottom, lower left, upper left, middle.
    static constexpr std::array<uint8_t, 10> kLit = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    const float l = 6.0f, r = 22.0f, t = 5.0f, m = 23.0f, b = 41.0f, gap = 2.2f, half = 2.6f;
    const float seg[7][4] = {{l + gap, t, r - gap, t},         {r, t + gap, r, m - gap}, {r, m + gap, r, b - gap},
                             {l + gap, b, r - gap, b},         {l, m + gap, l, b - gap}, {l, t + gap, l, m - gap},
                             {l + gap, m, r - gap, m}};
    // A value outside 0..9 lights nothing, leaving just the faint segments.
    const uint8_t lit = digit >= 0 && digit <= 9 ? kLit[static_cast<size_t>(digit)] : 0;
    const Box all = Whole(img);
    // Two passes keep the faint segments from being painted over a lit neighbour where their round
    // ends meet.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 7; ++i) {
            const bool on = (lit >> i) & 1;
            if ((pass == 0) == on) continue;  // unlit first, lit on top
            const float* s = seg[i];
            // A slight italic lean reads as a display rather than a drawing.
            auto dist = [s](float x, float y) {
                // At y = 5 the sample moves by -1.8, so the segment appears 1.8 to the right; at y
                // = 41 it appears 1.8 to the left. With the 4.2 outline radius this just fits the
                // width: 22 + 1.8 + 4.2 = 28 and 6 - 1.8 - 4.2 = 0.
                const float lean = (y - 23.0f) * 0.1f;
                return sdf::Segment(x + lean, y, s[0], s[1], s[2], s[3]);
            };
            if (!on) {
                FillSdf(img, all, [&](float x, float y) { return dist(x, y) - half; }, Rgb(0xFFFFFF, 0.09f));
                continue;
            }
            FillSdf(img, all, [&](float x, float y) { return dist(x, y) - half - 1.6f; }, Rgb(0x20103A, 0.9f));
            FillSdf(img, all, [&](float x, float y) { return dist(x, y) - half; }, [&](float, float y) {
                // The gradient runs over the whole digit, not over each segment, so the segments
                // shade as one piece.
                return Mix(Rgb(0xFFF6C8), Rgb(0xFFC640), Clamp01((y - 4.0f) / 38.0f));
            });
        }
    }
    return img;
}

}  // namespace Assets::art
