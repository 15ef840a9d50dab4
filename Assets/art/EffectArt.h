#pragma once
#include "Assets/art/Paint.h"

namespace Assets::art {

// Frame 0..kKillEffectFrames-1 of the burst of colour 1..6.
Image DrawKillEffect(int colour, int frame, int size);
// Bonus decorations: 1 sparkles, 2 a star, 3 a star burst.
Image DrawBonusDecoration(int strength);
// A cleared cell's flash: a soft white rounded square of one cell.
Image DrawCellFlash(int size);
// The spinner of work in progress: a faint ring with a bright arc, turned
// `frame` eighths of a turn clockwise.
Image DrawSpinner(int size, int frame);
// Four-pointed twinkle (used by decorations and illustrations).
void PaintSparkle(Image& img, float cx, float cy, float radius, const Color& c);

}  // namespace Assets::art
