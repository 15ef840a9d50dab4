/*
 * Paints pill halves from a signed distance shape. DrawJoinedHalf and DrawLoneHalf each define a
 * shell and pass it to PaintPill, which layers outline, body, colour mark and highlight, with
 * PaintMark supplying the mark. DrawWholePill assembles two joined halves. Measurements are in
 * units of one fortieth of the size, so the art scales with it.
 */
#include "Assets/art/PillArt.h"

#include <functional>

#include "Assets/art/ColourStyle.h"
#include "Assets/art/Sdf.h"

namespace Assets::art {
namespace {

using Shape = std::function<float(float, float)>;

// The colour's mark on a pill: zigzag for the spiky red, dots for the spotted
// blue, bars for the striped yellow. Drawn lighter than the shell.
void PaintMark(Image& img, int colour, const Shape& shell, float cx, float cy, float unit, bool lone) {
    const Color mark = Rgb(0xFFFFFF, 0.55f);
    const Color ink = Shade(StyleOf(colour).base, 0.5f);
    const Box all = Whole(img);
    // Taking the larger distance intersects the mark with the shell shrunk by 2 pixels, which
    // keeps it off the rim. The shell is held by reference and must outlive the returned function.
    auto clipped = [&](auto dist) { return [&shell, dist](float x, float y) { return std::max(dist(x, y), shell(x, y) + 2.0f); }; };
    if (colour == 1) {
        sdf::Stroke z;
        // The zigzag is laid out round the origin in units and placed afterwards. A lone bead has
        // less room, so it gets 3 teeth across 14 units instead of 4 across 18.
        const float w = lone ? 7.0f : 9.0f;
        const int teeth = lone ? 3 : 4;
        for (int i = 0; i < teeth; ++i) {
            const float x0 = -w + 2 * w * static_cast<float>(i) / teeth, x1 = -w + 2 * w * (static_cast<float>(i) + 0.5f) / teeth;
            const float x2 = -w + 2 * w * static_cast<float>(i + 1) / teeth;
            z.Line(x0, 2.6f, x1, -2.6f);
            z.Line(x1, -2.6f, x2, 2.6f);
        }
        const sdf::Stroke p = z.Placed(cx, cy, unit, unit);
        // The wider dark stroke goes first; the narrower light one on top leaves a dark edge 1
        // unit wide.
        FillSdf(img, all, clipped([&p, unit](float x, float y) { return p.Distance(x, y) - 2.2f * unit; }), ink);
        FillSdf(img, all, clipped([&p, unit](float x, float y) { return p.Distance(x, y) - 1.2f * unit; }), mark);
    }
    if (colour == 2) {
        const float xs[] = {-7.5f, 0.0f, 7.5f};
        for (float dx : xs) {
            // On a lone bead the dots form a triangle, at (-6, 3), (0, -3.5) and (6, 3); on a
            // joined half they sit in a row.
            const float dy = lone ? (dx == 0.0f ? -3.5f : 3.0f) : 0.0f;
            const float ddx = lone ? dx * 0.8f : dx;
            FillSdf(img, all, clipped([=](float x, float y) { return sdf::Circle(x, y, cx + ddx * unit, cy + dy * unit, 3.2f * unit); }), ink);
            FillSdf(img, all, clipped([=](float x, float y) { return sdf::Circle(x, y, cx + ddx * unit, cy + dy * unit, 2.2f * unit); }), mark);
        }
    }
    if (colour == 3) {
        const float xs[] = {-5.5f, 2.5f, 10.5f};
        for (float dx : xs) {
            // The shift centres the bars on a bead: -5.5, 2.5 and 10.5 become -8, 0 and 8.
            const float bx = lone ? dx - 2.5f : dx;
            FillSdf(img, all, clipped([=](float x, float y) { return sdf::RoundBox(x, y, cx + bx * unit, cy, 2.3f * unit, 9.5f * unit, 1.0f * unit); }),
                    WithAlpha(ink, 0.75f));
        }
    }
}

Image PaintPill(int colour, int size, const Shape& shell, float markCx, float markCy, bool lone) {
    Image img(size, size);
    const float unit = static_cast<float>(size) / 40.0f;
    const Color base = StyleOf(colour).base;
    const Box all = Whole(img);
    // The outline is the shell grown by 1.9 units and painted first, so the body covers all but
    // its rim.
    FillSdf(img, all, [&](float x, float y) { return shell(x, y) - 1.9f * unit; }, Shade(base, 0.38f));
    const float top = static_cast<float>(size) * 0.5f - 13.5f * unit;
    FillSdf(img, all, shell, [&](float, float y) {
        // Lit from above: a light top, a deeper band under the middle, a bounce light at the bottom.
        const float t = (y - top) / (27.0f * unit);
        // The two branches meet at 1.02 when t is 0.55, so no line shows. Brightness runs from
        // 1.35 at the top to 0.87 at the bottom, where the last term adds 0.075.
        const float k = t < 0.55f ? 1.35f - 0.6f * t : 1.02f - 0.5f * (t - 0.55f) + 0.5f * std::max(0.0f, t - 0.85f);
        return Shade(base, k);
    });
    PaintMark(img, colour, shell, markCx, markCy, unit, lone);
    // Specular streak along the top.
    const float half = static_cast<float>(size) / 2;
    FillSdf(img, all, [&](float x, float y) {
        const float streak = lone ? sdf::Ellipse(x, y, half - 4.0f * unit, half - 8.0f * unit, 6.5f * unit, 2.4f * unit)
                                  : sdf::Capsule(x, y, 11.0f * unit, half - 8.5f * unit, 36.0f * unit, half - 8.5f * unit, 1.8f * unit);
        // Keeps the streak 1.5 units inside the shell.
        return std::max(streak, shell(x, y) + 1.5f * unit);
    }, Rgb(0xFFFFFF, 0.7f));
    return img;
}

}  // namespace

// At size 40 the capsule starts at x 4 and its far round end lies beyond the image, so the cut at
// x 40 crosses the straight part. The last column's centre, 39.5, is half a pixel inside and gets
// full coverage.
Image DrawJoinedHalf(int colour, int size) {
    const float unit = static_cast<float>(size) / 40.0f;
    const float s = static_cast<float>(size), half = s / 2;
    const float r = 14.0f * unit;
    // The flat side reaches the right edge exactly, so two halves meet without a seam of transparency.
    Shape shell = [=](float x, float y) { return std::max(sdf::Capsule(x, y, 4.0f * unit + r, half, s + r, half, r), x - s); };
    // The body spans units 4 to 40, so its middle, and the mark's, is 2 units right of the image
    // centre.
    return PaintPill(colour, size, shell, half + 2.0f * unit, half, false);
}

// The radius of 14.5 plus the 1.9 outline leaves a clear margin of 3.6 units all round.
Image DrawLoneHalf(int colour, int size) {
    const float unit = static_cast<float>(size) / 40.0f;
    const float half = static_cast<float>(size) / 2;
    Shape shell = [=](float x, float y) { return sdf::Circle(x, y, half, half, 14.5f * unit); };
    return PaintPill(colour, size, shell, half, half, true);
}

Image DrawWholePill(int left, int right, int size) {
    Image img(2 * size, size);
    const Image a = DrawJoinedHalf(left, size);
    const Image b = DrawJoinedHalf(right, size);
    // The right half is a joined half turned to face left: mirrored, its light still from above.
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            img.at(x, y) = a.at(x, y);
            // Column size - 1 of the right half, its flat edge, lands on column size, directly
            // beside the left half's flat edge.
            img.at(2 * size - 1 - x, y) = b.at(x, y);
        }
    }
    return img;
}

}  // namespace Assets::art
