/*
 * Paints the interface sprites in code, at fixed pixel sizes, by stacking filled distance shapes.
 * The painters call FillSdf from back to front: outline or rim first, then the shaded body, then
 * highlights and symbols, so changing the order would bury a layer. BoxDist, Disc, Glyph and Slash
 * hold shapes that several painters share. Distances are negative inside a shape, so subtracting a
 * number grows it by about that many pixels. Nothing is kept between calls; the arguments alone
 * decide the picture.
 */
#include "Assets/art/UiArt.h"

#include "Assets/art/Sdf.h"

namespace Assets::art {
namespace {

using sdf::kPi;

const Color kInk = Rgb(0x1B1030);
// Deep enough that the white captions on it read at a glance (better than 3:1
// at the brightest part of the face, hovered included).
const Color kTeal = Rgb(0x0E7A70);

float Fw(const Image& img) { return static_cast<float>(img.width); }
float Fh(const Image& img) { return static_cast<float>(img.height); }

// A rounded box filling the image minus `inset`, with its top offset by `top`.
auto BoxDist(const Image& img, float inset, float top, float bottom, float radius) {
    // `top` and `bottom` are cut from the height first, then `inset` from every side. For a 72 px
    // high image, inset 4, top 0 and bottom 7 give a box from y = 4 to y = 61.
    const float cx = Fw(img) / 2, cy = (top + Fh(img) - bottom) / 2;
    const float hw = Fw(img) / 2 - inset, hh = (Fh(img) - bottom - top) / 2 - inset;
    // Captures just the computed numbers, by value, so the returned function does not depend on
    // `img` staying alive.
    return [=](float x, float y) { return sdf::RoundBox(x, y, cx, cy, hw, hh, radius); };
}

// The centre comes from the width for both axes, so the image has to be square. At 64 px the
// centre is 32, the face radius 29 and the rim radius 31: a 2 px rim with 1 px left to the border.
void Disc(Image& img, const Color& fill, const Color& rim) {
    const float c = Fw(img) / 2, r = c - 3;
    FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Circle(x, y, c, c, r + 2); }, rim);
    FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Circle(x, y, c, c, r); }, [&](float, float y) {
        return Mix(Shade(fill, 1.25f), Shade(fill, 0.8f), Clamp01(y / Fh(img)));
    });
}

// A stroke-and-outline glyph: white with a dark edge.
template <class Dist>
void Glyph(Image& img, Dist dist, const Color& fill = Rgb(0xFFFFFF), float edge = 2.5f) {
    // The shape grown by `edge` goes down first, so the fill on top leaves just a dark rim
    // showing. Parts joined with std::min inside one `dist` share a single rim, while separate
    // Glyph calls each get their own.
    FillSdf(img, Whole(img), [&](float x, float y) { return dist(x, y) - edge; }, WithAlpha(kInk, 0.85f));
    FillSdf(img, Whole(img), dist, fill);
}

void Slash(Image& img) {
    const float s = Fw(img);
    // Runs from upper left to lower right, 12.8 to 51.2 on a 64 px icon. Call it after the symbol,
    // or the symbol would cover it.
    Glyph(img, [&](float x, float y) { return sdf::Capsule(x, y, s * 0.2f, s * 0.2f, s * 0.8f, s * 0.8f, 3.5f); }, Rgb(0xFF4D5E));
}

}  // namespace

Image DrawPanel() {
    Image img(96, 96);
    // From this box to the next the inset grows by 3 and the radius shrinks by 3, so both share
    // their corner centres and the border stays 3 px wide round the corners.
    FillSdf(img, Whole(img), BoxDist(img, 2, 0, 0, 24), Rgb(0xF2E9FF, 0.9f));
    FillSdf(img, Whole(img), BoxDist(img, 5, 0, 0, 21), [&](float, float y) {
        return Mix(Rgb(0x3A2A6A, 0.96f), Rgb(0x231845, 0.96f), Clamp01(y / 96.0f));
    });
    return img;
}

Image DrawButton(ButtonLook look) {
    Image img(240, 72);
    const bool pressed = look == ButtonLook::Pressed;
    Color face = kTeal;
    if (look == ButtonLook::Hovered) face = Shade(kTeal, 1.12f);
    if (pressed) face = Shade(kTeal, 0.85f);
    if (look == ButtonLook::Disabled) face = Rgb(0x8A8FA0);
    // Pressing lowers the face and hides most of the side. Normally the face spans y = 4 to 61 and
    // the side ends at 68, so 7 px show; pressed, the face spans 9 to 66 and 2 px show. The bottom
    // edge stays put in both cases, so the button seems to sink.
    const float lip = pressed ? 2.0f : 7.0f;
    const float top = pressed ? 5.0f : 0.0f;
    // Dark outline, then the lip (the button's side), then the face.
    FillSdf(img, Whole(img), BoxDist(img, 1, top, 0, 24), kInk);
    FillSdf(img, Whole(img), BoxDist(img, 4, top + 3, 0, 21), Shade(face, 0.55f));
    FillSdf(img, Whole(img), BoxDist(img, 4, top, lip, 21), [&](float, float y) {
        return Mix(Shade(face, 1.12f), face, Clamp01((y - top) / (60.0f - lip)));
    });
    // Sheen across the upper half.
    FillSdf(img, Whole(img), [&](float x, float y) { return sdf::RoundBox(x, y, 120, top + 17, 100, 7, 7); },
            Rgb(0xFFFFFF, pressed ? 0.07f : 0.12f));
    if (look == ButtonLook::Hovered) {
        FillSdf(img, Whole(img), [&](float x, float y) { return std::abs(BoxDist(img, 4, top, lip, 21)(x, y) + 2.0f) - 1.2f; },
                Rgb(0xFFFFFF, 0.6f));
    }
    // Comes last so that it acts on the outline, side and sheen as well as the face.
    if (look == ButtonLook::Disabled) Fade(img, 0.7f);
    return img;
}

Image DrawToggle(bool on) {
    Image img(96, 48);
    const Color track = on ? Rgb(0x3CCB6B) : Rgb(0x6A6F80);
    FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Capsule(x, y, 24, 24, 72, 24, 22); }, kInk);
    FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Capsule(x, y, 24, 24, 72, 24, 19); }, [&](float, float y) {
        return Mix(Shade(track, 0.8f), Shade(track, 1.15f), Clamp01(y / 48.0f));
    });
    // The symbol on the free side: a bar for on, a ring for off (readable without colour).
    if (on) {
        FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Capsule(x, y, 28, 16, 28, 32, 3); }, Rgb(0xFFFFFF, 0.9f));
    } else {
        FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Ring(x, y, 68, 24, 7, 2.5f); }, Rgb(0xFFFFFF, 0.75f));
    }
    // The knob stops at the centres of the track's round ends, leaving the other half free for the
    // symbol. Its shadow is 1 px larger and 2 px lower, so 3 px of it show below the knob.
    const float kx = on ? 72.0f : 24.0f;
    FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Circle(x, y, kx, 25, 17); }, Rgb(0x000000, 0.3f));
    FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Circle(x, y, kx, 23, 16); }, [&](float, float y) {
        return Mix(Rgb(0xFFFFFF), Rgb(0xD8D4E8), Clamp01((y - 8) / 30.0f));
    });
    return img;
}

Image DrawSliderTrack(bool filled) {
    Image img(256, 24);
    // Both variants use the same capsules, so a filled image laid over an empty one lines up
    // exactly. Centres at x = 12 and 244 with radius 11 leave 1 px free on every side.
    FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Capsule(x, y, 12, 12, 244, 12, 11); }, kInk);
    if (filled) {
        FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Capsule(x, y, 12, 12, 244, 12, 8); }, [&](float, float y) {
            return Mix(Rgb(0xFFE27A), Rgb(0xFF9F2E), Clamp01(y / 24.0f));
        });
        return img;
    }
    // Shaded from dark to lighter, the reverse of the filled bar, so the empty track looks hollow
    // instead of raised.
    FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Capsule(x, y, 12, 12, 244, 12, 8); }, [&](float, float y) {
        return Mix(Rgb(0x140C24), Rgb(0x3A3258), Clamp01(y / 24.0f));
    });
    return img;
}

Image DrawSliderKnob() {
    Image img(40, 40);
    // Centred 1 px lower than the face, so the dark rim is 2 px at the top and 4 px at the bottom,
    // like a small shadow.
    FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Circle(x, y, 20, 21, 18); }, kInk);
    FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Circle(x, y, 20, 20, 15); }, [&](float, float y) {
        return Mix(Rgb(0xFFFFFF), Rgb(0xCFC8E6), Clamp01((y - 5) / 30.0f));
    });
    FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Circle(x, y, 20, 20, 5); }, Rgb(0xFF9F2E));
    return img;
}

Image DrawInputField(bool focused) {
    Image img(320, 56);
    FillSdf(img, Whole(img), BoxDist(img, 1, 0, 0, 14), focused ? Rgb(0xFFC93C) : kInk);
    // Focus widens the rim from 2 to 3 px as well as recolouring it, so the state does not depend
    // on colour alone. The outer size stays the same.
    FillSdf(img, Whole(img), BoxDist(img, focused ? 4.0f : 3.0f, 0, 0, 11), [&](float, float y) {
        // Inset look: a shadow under the top edge.
        return Mix(Rgb(0xD6D2E4), Rgb(0xFAF8FF), Clamp01((y - 3) / 14.0f));
    });
    return img;
}

Image DrawMusicIcon(bool on) {
    Image img(64, 64);
    Disc(img, on ? kTeal : Rgb(0x6A6F80), kInk);
    // One distance function for the whole note, so no dark edges appear where heads, stems and
    // beam meet. Each stem is 5.5 px right of its head's centre, within the 7 px half width, so
    // they overlap.
    auto note = [](float x, float y) {
        const float heads = std::min(sdf::Ellipse(x, y, 22, 44, 7, 5.5f), sdf::Ellipse(x, y, 42, 40, 7, 5.5f));
        const float stems = std::min(sdf::Capsule(x, y, 27.5f, 44, 27.5f, 18, 2.2f), sdf::Capsule(x, y, 47.5f, 40, 47.5f, 14, 2.2f));
        const float beam = sdf::Capsule(x, y, 27.5f, 19, 47.5f, 15, 3.5f);
        return std::min(heads, std::min(stems, beam));
    };
    Glyph(img, note);
    if (!on) Slash(img);
    return img;
}

Image DrawSoundIcon(bool on) {
    Image img(64, 64);
    Disc(img, on ? kTeal : Rgb(0x6A6F80), kInk);
    auto speaker = [](float x, float y) {
        const float box = sdf::RoundBox(x, y, 20, 32, 5, 7, 1.5f);
        // Corners as x, y pairs. The narrow side at x = 22 lies inside the box, which reaches x =
        // 25, so no gap opens between the two.
        const float cone[] = {22, 25, 34, 14, 34, 50, 22, 39};
        return std::min(box, sdf::ConvexPolygon(x, y, cone, 4));
    };
    Glyph(img, speaker);
    auto waves = [](float x, float y) {
        float d = 1e9f;
        for (const float r : {9.0f, 16.0f}) {
            const float ring = std::abs(sdf::Length(x - 34, y - 32) - r) - 2.2f;
            // std::max cuts each ring down to its right-hand part. At (43, 32) the inner ring
            // gives -2.2 and the cut -7, so the point is inside; at (25, 32) the cut gives 11 and
            // removes it.
            d = std::min(d, std::max(ring, 36.0f - x + std::abs(y - 32) * 0.2f));
        }
        return d;
    };
    Glyph(img, waves);
    if (!on) Slash(img);
    return img;
}

Image DrawPadButton(PadIcon icon) {
    Image img(96, 96);
    FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Circle(x, y, 48, 48, 45); }, Rgb(0xFFFFFF, 0.55f));
    FillSdf(img, Whole(img), [&](float x, float y) { return sdf::Circle(x, y, 48, 48, 41); }, [&](float, float y) {
        return Mix(Rgb(0x4A3A80, 0.7f), Rgb(0x1E1438, 0.7f), Clamp01(y / 96.0f));
    });
    if (icon == PadIcon::Rotate) {
        auto arc = [](float x, float y) {
            const float a = std::atan2(y - 48, x - 48);
            const float ring = std::abs(sdf::Length(x - 48, y - 48) - 20) - 4.5f;
            // Open between 200 and 270 degrees (upper left), where the head sits.
            const bool gap = a < -kPi / 2 && a > -kPi * 0.95f;
            return gap ? 1e3f : ring;
        };
        const float head[] = {30, 22, 50, 28, 34, 42};
        Glyph(img, [&](float x, float y) { return std::min(arc(x, y), sdf::ConvexPolygon(x, y, head, 3) - 1.0f); });
        return img;
    }
    // Arrow pointing right, then turned into place.
    const float arrow[] = {64, 48, 44, 28, 44, 68};
    // Drawn on its own image so that the turn moves the arrow and leaves the button's
    // top-to-bottom shading as it is.
    Image glyph(96, 96);
    Glyph(glyph, [&](float x, float y) {
        return std::min(sdf::ConvexPolygon(x, y, arrow, 3) - 2.0f, sdf::Capsule(x, y, 30, 48, 48, 48, 7));
    });
    // Rotate has already returned, so the last case is Left, a half turn from the right-pointing
    // arrow.
    const int turns = icon == PadIcon::Right ? 0 : icon == PadIcon::Down ? 1 : 2;
    Blit(img, RotateQuarter(glyph, turns), 0, 0);
    return img;
}

Image DrawPagerArrow(bool right) {
    Image img(64, 64);
    const float tri[] = {48, 32, 20, 12, 20, 52};
    Image glyph(64, 64);
    // Growing by 6 and then by 3 leaves a dark rim 3 px wide along the edges. ConvexPolygon
    // measures to the edge lines, so corners stay pointed and move further: the tip goes from x =
    // 48 to about 58, still inside the image.
    FillSdf(glyph, Whole(glyph), [&](float x, float y) { return sdf::ConvexPolygon(x, y, tri, 3) - 6.0f; }, kInk);
    FillSdf(glyph, Whole(glyph), [&](float x, float y) { return sdf::ConvexPolygon(x, y, tri, 3) - 3.0f; }, [&](float, float y) {
        return Mix(Rgb(0xFFE27A), Rgb(0xFF9F2E), Clamp01((y - 10) / 44.0f));
    });
    Blit(img, right ? glyph : RotateQuarter(glyph, 2), 0, 0);
    return img;
}

Image DrawPreviewBox() {
    Image img(112, 72);
    FillSdf(img, Whole(img), BoxDist(img, 1, 0, 0, 18), Rgb(0xF2E9FF, 0.9f));
    FillSdf(img, Whole(img), BoxDist(img, 4, 0, 0, 15), Rgb(0x140C24, 0.85f));
    return img;
}

}  // namespace Assets::art
