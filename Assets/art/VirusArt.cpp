/*
 * Paints one frame of a virus sprite from its colour style, mood and frame number, at the
 * requested size. DrawVirus puts the mood's squash, offset and tint into a Body, stores the body's
 * distance for each pixel centre, then paints body, marks and face in that order, each over the
 * last. The stored distances match just the pose they were computed from, so pose changes belong
 * before that loop. Layout numbers are in units that Body and Face turn into pixels, which lets
 * one design serve different sizes.
 */
#include "Assets/art/VirusArt.h"

#include <vector>

#include "Assets/SpriteNames.h"
#include "Assets/art/ColourStyle.h"
#include "Assets/art/Sdf.h"

namespace Assets::art {
namespace {

using sdf::kPi;

// Everything below is laid out in "units": pixels of a 40 px sprite.
struct Body {
    ColourStyle style;
    float unit;    // pixels per unit
    float cx, cy;  // centre in pixels
    float sx, sy;  // squash
    float wiggle;  // radians added to the bump phase
    // Not owned: it points at a vector local to DrawVirus, which has to outlive each use of this
    // Body. While it is null, distances are computed afresh.
    const std::vector<float>* field = nullptr;  // cached distances at pixel centres
    int fieldWidth = 0;

    // Taller bumps get a smaller core, so the overall size changes little between styles. For a
    // circle with bump height 2 the core is 13.1 and the bump tips reach 15.1.
    float CoreRadius() const {
        if (style.outline == Outline::Circle) return 14.6f - style.bumpHeight * 0.75f;
        return 13.6f - style.bumpHeight * 0.55f;
    }

    // Signed distance in pixels; only pixel centres are asked once the field is cached.
    float operator()(float px, float py) const {
        // The casts drop the half pixel, so (10.5, 3.5) reads column 10 of row 3. The point has to
        // lie inside the image, since it is used as an index directly.
        if (field) return (*field)[static_cast<size_t>(py) * static_cast<size_t>(fieldWidth) + static_cast<size_t>(px)];
        return Exact(px, py);
    }

    float Exact(float px, float py) const {
        // Undoes the offset, scale and squash, so the shape below is always worked out unsquashed
        // and in units.
        const float x = (px - cx) / (unit * sx), y = (py - cy) / (unit * sy);
        const float core = CoreRadius();
        float d = style.outline == Outline::Circle
                      ? sdf::Length(x, y) - core
                      : sdf::RoundBox(x, y, 0, 0, core, core, core * style.roundness);
        if (style.bumps > 0) {
            // The floor of 0.5 keeps the division by r below finite at the centre of the body.
            const float r = std::max(sdf::Length(x, y), 0.5f);
            const float a = std::atan2(y, x) - style.bumpPhase - wiggle;
            const float k = static_cast<float>(style.bumps);
            // A wave from 0 to 1 that peaks `bumps` times round the outline. Raising it to the
            // power p narrows the peaks: with p = 2, a value of 0.5 drops to 0.25 while the peak
            // stays 1.
            const float c = 0.5f + 0.5f * std::cos(k * a);
            const float p = style.bumpSharpness;
            const float prof = std::pow(c, p);
            // How steeply the bump profile rises along the outline. Dividing by sqrt(1 + slope^2)
            // turns the radial gap into roughly the perpendicular one; without it the dark outline
            // would thin out on steep bump sides. The sign is irrelevant because the slope is
            // squared.
            const float slope = style.bumpHeight * p * std::pow(c, p - 1) * 0.5f * k * std::sin(k * a) / r;
            d = (d - style.bumpHeight * prof) / std::sqrt(1.0f + slope * slope);
        }
        // Back to pixels, using the smaller squash factor so that the distance is not overstated
        // along the narrower axis.
        return d * unit * std::min(sx, sy);
    }
};

// Places features given in units relative to a centre: U scales a length, while X and Y also add
// the centre. Mixing them up would put a size where a position is needed.
struct Face {
    float unit, cx, cy;
    float U(float v) const { return v * unit; }
    float X(float v) const { return cx + v * unit; }
    float Y(float v) const { return cy + v * unit; }
};

void PaintBody(Image& img, const Body& body, const Color& base, float opacity) {
    const Box all = Whole(img);
    const Color outline = WithAlpha(Shade(base, 0.36f), opacity);
    // The body grown by 1.9 units goes down first; the fill then covers all but the rim.
    FillSdf(img, all, [&](float x, float y) { return body(x, y) - 1.9f * body.unit; }, outline);
    const float r = 16.0f * body.unit;
    FillSdf(img, all, body, [&](float x, float y) {
        const float nx = (x - body.cx) / r, ny = (y - body.cy) / r;
        // Light comes from the upper left, since y points down and both terms are subtracted. The
        // centre gives t = 0.5 and a shade of 1.03; the range runs from 0.78 at the lower right to
        // 1.28 at the upper left.
        const float t = Clamp01(0.5f - 0.45f * nx - 0.65f * ny);
        return WithAlpha(Shade(base, 0.78f + 0.5f * t), opacity);
    });
}

void PaintMarks(Image& img, const Body& body, const Color& base, float opacity) {
    const Box all = Whole(img);
    const Face f{body.unit, body.cx, body.cy};
    const ColourStyle& st = body.style;
    if (st.spots) {
        const Color spot = WithAlpha(Shade(base, 0.68f), opacity);
        // Each row is x, y and radius in units from the body centre.
        const float spots[][3] = {{-9.5f, -8.0f, 2.7f}, {8.8f, -8.6f, 2.1f}, {10.2f, 5.8f, 2.3f}, {-9.8f, 7.2f, 1.8f},
                                  {0.5f, -12.0f, 1.5f}};
        for (const auto& s : spots) {
            FillSdf(img, all, [&](float x, float y) {
                // std::max intersects the spot with the body shrunk by one unit, so a spot near
                // the edge is cut off before it reaches the dark outline.
                return std::max(body(x, y) + body.unit, sdf::Circle(x, y, f.X(s[0]) , f.Y(s[1]), f.U(s[2])));
            }, spot);
        }
    }
    if (st.stripes) {
        const Color band = WithAlpha(Shade(base, 0.66f), opacity);
        const float core = body.CoreRadius();
        for (const float centre : {-0.8f * core, 0.84f * core}) {
            FillSdf(img, all, [&](float x, float y) {
                // The centre is multiplied by the vertical squash so that the bands move with the
                // body as it bobs. Each band is 3.4 units high.
                const float bandDist = std::abs(y - f.Y(centre * body.sy)) - f.U(1.7f);
                return std::max(body(x, y) + body.unit * 0.8f, bandDist);
            }, band);
        }
    }
    // Gloss on the upper left, kept inside the body.
    FillSdf(img, all, [&](float x, float y) {
        return std::max(body(x, y) + 2.0f * body.unit, sdf::Ellipse(x, y, f.X(-6.0f), f.Y(-9.5f), f.U(4.2f), f.U(2.2f)));
    }, Rgb(0xFFFFFF, 0.55f * opacity));
}

void PaintEye(Image& img, const Face& f, float ex, float ey, float radius, float lookX, float lookY, bool lidded,
              const Color& lid) {
    const Box all = Whole(img);
    FillSdf(img, all, [&](float x, float y) { return sdf::Ellipse(x, y, f.X(ex), f.Y(ey), f.U(radius + 0.9f), f.U(radius * 1.12f + 0.9f)); },
            Rgb(0x1A1020));
    FillSdf(img, all, [&](float x, float y) { return sdf::Ellipse(x, y, f.X(ex), f.Y(ey), f.U(radius), f.U(radius * 1.12f)); },
            Rgb(0xFFFFFF));
    // The pupil is half the eye's radius, which leaves room to look around: at radius 3.9 it is
    // 1.95 wide from its centre, and a sideways look of 1.1 reaches 3.05, still within the white.
    const float pr = radius * 0.5f;
    FillSdf(img, all, [&](float x, float y) { return sdf::Circle(x, y, f.X(ex + lookX), f.Y(ey + lookY + 0.4f), f.U(pr)); },
            Rgb(0x1A1020));
    FillSdf(img, all, [&](float x, float y) { return sdf::Circle(x, y, f.X(ex + lookX - pr * 0.35f), f.Y(ey + lookY - pr * 0.2f), f.U(pr * 0.35f)); },
            Rgb(0xFFFFFF));
    if (lidded) {
        // A heavy upper lid in the body colour: the sleepy look of the square family.
        FillSdf(img, all, [&](float x, float y) {
            return std::max(sdf::Ellipse(x, y, f.X(ex), f.Y(ey), f.U(radius + 0.9f), f.U(radius * 1.12f + 0.9f)),
                            y - f.Y(ey - radius * 0.15f));
        }, lid);
        FillSdf(img, all, [&](float x, float y) {
            return sdf::Segment(x, y, f.X(ex - radius - 0.6f), f.Y(ey - radius * 0.15f), f.X(ex + radius + 0.6f), f.Y(ey - radius * 0.15f)) - f.U(0.8f);
        }, Rgb(0x1A1020));
    }
}

void PaintBrows(Image& img, const Face& f, float lift) {
    for (const float side : {-1.0f, 1.0f}) {
        FillSdf(img, Whole(img), [&](float x, float y) {
            // The outer ends sit higher than the inner ones, which gives the frown. A positive
            // lift raises both ends, as y points down.
            return sdf::Segment(x, y, f.X(side * 9.5f), f.Y(-9.2f - lift), f.X(side * 2.6f), f.Y(-6.6f - lift)) - f.U(1.25f);
        }, Rgb(0x1A1020));
    }
}

void PaintMouth(Image& img, const Face& f, float open, float width) {
    const Box all = Whole(img);
    FillSdf(img, all, [&](float x, float y) { return sdf::Ellipse(x, y, f.X(0), f.Y(6.6f), f.U(width + 0.8f), f.U(open + 0.8f)); },
            Rgb(0x1A1020));
    FillSdf(img, all, [&](float x, float y) { return sdf::Ellipse(x, y, f.X(0), f.Y(6.6f), f.U(width), f.U(open)); },
            Rgb(0x7A1830));
    // Two little fangs: these are viruses, after all.
    for (const float side : {-1.0f, 1.0f}) {
        FillSdf(img, all, [&](float x, float y) {
            // The fang circles are centred level with the top of the mouth and clipped to its
            // opening, so just their lower parts show and they follow the mouth as it opens.
            return std::max(sdf::Circle(x, y, f.X(side * width * 0.45f), f.Y(6.6f - open), f.U(1.3f)),
                            sdf::Ellipse(x, y, f.X(0), f.Y(6.6f), f.U(width), f.U(open)));
        }, Rgb(0xFFFFFF));
    }
}

void PaintIdleFace(Image& img, const Body& body, float phase, const Color& base) {
    // Uses the horizontal squash for both axes, so eyes and mouth grow and shrink evenly and stay
    // round while the body deforms.
    const Face f{body.unit * body.sx, body.cx, body.cy + body.unit * 0.6f};
    const ColourStyle& st = body.style;
    const float lookX = 1.1f * std::sin(phase), lookY = 0.5f * std::cos(phase);
    const bool lidded = st.stripes;
    const Color lid = Shade(base, 0.9f);
    // The face is chosen from style fields, not from the colour index, so editing bumps, spots,
    // stripes or shard shape in a style also changes its expression.
    if (st.bumps == 12) {  // green: one big eye
        PaintEye(img, f, 0, -2.6f, 5.6f, lookX * 1.3f, lookY, false, lid);
    } else {
        const float radius = st.spots ? 4.4f : 3.9f;
        PaintEye(img, f, -5.2f, -2.2f, radius, lookX, lookY, lidded, lid);
        PaintEye(img, f, 5.2f, -2.2f, radius, lookX, lookY, lidded, lid);
    }
    const bool spiky = st.shardA == Shard::Triangle;
    if (spiky) PaintBrows(img, f, 0.4f * std::sin(phase * 2));
    // The sine is mapped to 0 to 1, so the opening stays between 1.6 and 2.7 units. Doubling the
    // phase gives two mouth movements per cycle and still joins up where the frames wrap.
    PaintMouth(img, f, 1.6f + 1.1f * (0.5f + 0.5f * std::sin(phase * 2 + 1.0f)), 4.6f);
}

void PaintHitFace(Image& img, const Body& body) {
    const Face f{body.unit * body.sx, body.cx, body.cy + body.unit * 0.6f};
    for (const float side : {-1.0f, 1.0f}) {
        // Squeezed "> <" eyes.
        const float ex = side * 5.2f, ey = -2.6f;
        FillSdf(img, Whole(img), [&](float x, float y) {
            const float a = sdf::Segment(x, y, f.X(ex - side * 2.8f), f.Y(ey - 2.6f), f.X(ex + side * 2.2f), f.Y(ey));
            const float b = sdf::Segment(x, y, f.X(ex + side * 2.2f), f.Y(ey), f.X(ex - side * 2.8f), f.Y(ey + 2.6f));
            return std::min(a, b) - f.U(1.2f);
        }, Rgb(0x1A1020));
    }
    // Equal opening and width make the mouth round, as in a shout.
    PaintMouth(img, f, 3.8f, 3.8f);
}

void PaintClearedFace(Image& img, const Body& body) {
    const Face f{body.unit, body.cx, body.cy + body.unit * 0.6f};
    const Box all = Whole(img);
    for (const float side : {-1.0f, 1.0f}) {
        sdf::Stroke lid;
        // With y down, 20 to 160 degrees is the lower part of the ellipse, so the closed eyes
        // curve downwards. The arc is built in units, then placed in pixels, because its distance
        // is compared with a pixel width.
        lid.Arc(side * 5.2f, -3.2f, 3.2f, 2.4f, 20, 160, 8);
        const sdf::Stroke placed = lid.Placed(f.cx, f.cy, f.unit, f.unit);
        FillSdf(img, all, [&](float x, float y) { return placed.Distance(x, y) - f.U(1.1f); }, Rgb(0x2A2A33, 0.8f));
    }
    // A check badge, so a cleared colour reads at a glance whatever its hue.
    const float bx = body.cx + 9.5f * body.unit, by = body.cy + 9.5f * body.unit, br = 7.5f * body.unit;
    FillSdf(img, all, [&](float x, float y) { return sdf::Circle(x, y, bx, by, br + body.unit * 1.3f); }, Rgb(0x1A1020));
    FillSdf(img, all, [&](float x, float y) { return sdf::Circle(x, y, bx, by, br); },
            [&](float, float y) { return Shade(Rgb(0xFFD23F), 0.85f + 0.3f * Clamp01((by - y) / br + 0.5f)); });
    const float u = body.unit;
    FillSdf(img, all, [&](float x, float y) {
        // The two strokes share the point (bx - 1.0u, by + 2.9u), which joins them into one tick.
        const float a = sdf::Segment(x, y, bx - 3.6f * u, by + 0.2f * u, bx - 1.0f * u, by + 2.9f * u);
        const float b = sdf::Segment(x, y, bx - 1.0f * u, by + 2.9f * u, bx + 3.8f * u, by - 2.8f * u);
        return std::min(a, b) - 1.35f * u;
    }, Rgb(0x1A1020));
}

}  // namespace

Image DrawVirus(int colour, int frame, VirusMood mood, int size) {
    Image img(size, size);
    const ColourStyle st = StyleOf(colour);
    const float unit = static_cast<float>(size) / static_cast<float>(kPixelsPerCell);
    // The modulo makes frame numbers repeat, and one full cycle spans exactly 2 pi, so the last
    // frame leads back into the first.
    const float phase = 2.0f * kPi * static_cast<float>(frame % kVirusFrames) / static_cast<float>(kVirusFrames);
    const float half = static_cast<float>(size) / 2;

    // The values follow Body's field order, so reordering those fields would silently change what
    // is set here. `field` stays null until the cache is filled.
    Body body{st, unit, half, half, 1.0f, 1.0f, 0.0f};
    Color base = st.base;
    float opacity = 1.0f;
    switch (mood) {
        case VirusMood::Idle:
            // Width and height change in opposite directions, so the area stays nearly constant:
            // 1.045 times 0.955 is about 0.998.
            body.sx = 1.0f + 0.045f * std::sin(phase);
            body.sy = 1.0f - 0.045f * std::sin(phase);
            body.cy = half + unit * 0.4f * std::sin(phase);
            body.wiggle = 0.09f * std::sin(phase);
            break;
        case VirusMood::Hit:
            // Even and odd frames jump to opposite sides, and the even ones are also brightened
            // more, which gives a shake with a flash.
            body.cx = half + unit * 1.6f * (frame % 2 == 0 ? -1.0f : 1.0f);
            body.sx = 1.0f + 0.07f * std::cos(phase);
            body.sy = 1.0f - 0.07f * std::cos(phase);
            body.wiggle = 0.2f * std::sin(phase * 2);
            base = Mix(base, Rgb(0xFFFFFF), frame % 2 == 0 ? 0.35f : 0.1f);
            break;
        case VirusMood::Cleared:
            base = Mix(Grey(base), base, 0.3f);
            opacity = 0.65f;
            body.sx = body.sy = 0.9f;
            // Moves the body up and left to make room for the badge. Its centre lands 8.5 units
            // past the middle and its rim reaches 17.3, within the 20 units available. Nothing in
            // this case reads the frame, so a cleared virus looks the same in each one.
            body.cx = body.cy = half - unit * 1.0f;
            break;
    }
    // The painters ask for the body distance again for each layer, so the costly trigonometry and
    // powers are done once per pixel here. The half-pixel offset samples the pixel centres that
    // Body's lookup expects.
    std::vector<float> field(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            field[static_cast<size_t>(y * size + x)] = body.Exact(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    body.field = &field;
    body.fieldWidth = size;
    PaintBody(img, body, base, opacity);
    PaintMarks(img, body, base, opacity);
    if (mood == VirusMood::Idle) PaintIdleFace(img, body, phase, base);
    if (mood == VirusMood::Hit) PaintHitFace(img, body);
    if (mood == VirusMood::Cleared) PaintClearedFace(img, body);
    return img;
}

}  // namespace Assets::art
