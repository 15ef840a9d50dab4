#pragma once
#include "Assets/art/Paint.h"

namespace Assets::art {

// Half of a capsule for colour 1..3, its partner to the right (flat right edge).
Image DrawJoinedHalf(int colour, int size);
// A half whose partner is gone: a round bead.
Image DrawLoneHalf(int colour, int size);
// A whole capsule lying flat: a `left` and a `right` half side by side, 2 * size by size pixels.
Image DrawWholePill(int left, int right, int size);

}  // namespace Assets::art
