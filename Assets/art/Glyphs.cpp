/*
 * Builds characters as pen strokes made of straight lines and elliptical arcs, with no thickness
 * or colour of their own. GlyphStroke picks the strokes for a character and GlyphWidth gives the
 * advance that goes with them, so a caller lays out text by using the two together. The
 * coordinates are cell units with y down, which the caller scales and places.
 */
#include "Assets/art/Glyphs.h"

namespace Assets::art {
namespace {

// A closed bowl from y 0.56 to 1.4, plus a tail that leaves its left edge at (0, 0.98) and curls
// over the top. The nine reuses this shape.
sdf::Stroke Six() {
    sdf::Stroke s;
    s.Arc(0.5f, 0.98f, 0.5f, 0.42f, 0, 360, 20);
    s.Arc(0.62f, 0.98f, 0.62f, 0.98f, 180, 292, 10);
    return s;
}

}  // namespace

sdf::Stroke GlyphStroke(char c) {
    sdf::Stroke s;
    switch (c) {
        case '0': s.Arc(0.5f, 0.7f, 0.5f, 0.7f, 0, 360, 28); break;
        case '1':
            s.Line(0.6f, 0.0f, 0.6f, 1.4f);
            s.Line(0.6f, 0.0f, 0.22f, 0.32f);
            break;
        case '2':
            // The arc stops at 28 degrees because that point, about (0.94, 0.66), is where the
            // diagonal begins. Change one and the other must follow.
            s.Arc(0.5f, 0.45f, 0.5f, 0.45f, -180, 28, 14);
            s.Line(0.94f, 0.66f, 0.0f, 1.4f);
            s.Line(0.0f, 1.4f, 1.0f, 1.4f);
            break;
        case '3':
            s.Arc(0.5f, 0.34f, 0.44f, 0.34f, -165, 90, 14);
            s.Arc(0.5f, 1.03f, 0.5f, 0.37f, -90, 165, 14);
            break;
        case '4':
            s.Line(0.72f, 0.0f, 0.0f, 1.0f);
            s.Line(0.0f, 1.0f, 1.0f, 1.0f);
            s.Line(0.72f, 0.0f, 0.72f, 1.4f);
            break;
        case '5':
            s.Line(0.92f, 0.0f, 0.14f, 0.0f);
            s.Line(0.14f, 0.0f, 0.08f, 0.62f);
            s.Arc(0.48f, 0.94f, 0.52f, 0.46f, -135, 150, 16);
            break;
        case '6': return Six();
        case '7':
            s.Line(0.0f, 0.0f, 1.0f, 0.0f);
            s.Line(1.0f, 0.0f, 0.36f, 1.4f);
            break;
        case '8':
            s.Arc(0.5f, 0.34f, 0.42f, 0.34f, 0, 360, 20);
            s.Arc(0.5f, 1.04f, 0.5f, 0.36f, 0, 360, 20);
            break;
        case '9': {
            const sdf::Stroke six = Six();
            // A six turned half round.
            for (size_t i = 0; i + 3 < six.pts.size(); i += 4) {
                // Points are stored as x, y pairs, four floats to a segment. Each maps to (1 - x,
                // 1.4 - y), so (0, 0.98) lands on (1, 0.42).
                s.Line(1.0f - six.pts[i], kGlyphHeight - six.pts[i + 1], 1.0f - six.pts[i + 2], kGlyphHeight - six.pts[i + 3]);
            }
            break;
        }
        case 'P':
            s.Line(0.0f, 0.0f, 0.0f, 1.4f);
            s.Line(0.0f, 0.0f, 0.42f, 0.0f);
            s.Arc(0.42f, 0.39f, 0.48f, 0.39f, -90, 90, 12);
            s.Line(0.42f, 0.78f, 0.0f, 0.78f);
            break;
        case 'I': s.Line(0.25f, 0.0f, 0.25f, 1.4f); break;
        case 'L':
            s.Line(0.0f, 0.0f, 0.0f, 1.4f);
            s.Line(0.0f, 1.4f, 0.75f, 1.4f);
            break;
        case 'F':
            s.Line(0.0f, 0.0f, 0.0f, 1.4f);
            s.Line(0.0f, 0.0f, 0.8f, 0.0f);
            s.Line(0.0f, 0.68f, 0.62f, 0.68f);
            break;
        case 'A':
            s.Line(0.5f, 0.0f, 0.0f, 1.4f);
            s.Line(0.5f, 0.0f, 1.0f, 1.4f);
            s.Line(0.2f, 0.92f, 0.8f, 0.92f);
            break;
        default: break;
    }
    return s;
}

// These widths match the strokes above: P reaches 0.42 + 0.48 = 0.9.
float GlyphWidth(char c) {
    switch (c) {
        case 'I': return 0.5f;
        case 'L': return 0.75f;
        case 'F': return 0.8f;
        case 'P': return 0.9f;
        default: return 1.0f;
    }
}

}  // namespace Assets::art
