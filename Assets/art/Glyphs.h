#pragma once
// Pen strokes for the few characters the art needs (digits and the letters of
// the title), in a unit cell 1 wide and 1.4 tall, y down.
#include "Assets/art/Sdf.h"

namespace Assets::art {

inline constexpr float kGlyphHeight = 1.4f;

// '0'..'9', 'P', 'I', 'L', 'F', 'A'; an empty stroke for anything else.
sdf::Stroke GlyphStroke(char c);
// Width of the glyph's cell in units (most are 1).
float GlyphWidth(char c);

}  // namespace Assets::art
