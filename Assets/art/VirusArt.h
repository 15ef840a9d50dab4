#pragma once
#include "Assets/art/Paint.h"

namespace Assets::art {

enum class VirusMood { Idle, Hit, Cleared };

// One frame of a virus of colour code 1..6, in a square sprite of `size` pixels.
Image DrawVirus(int colour, int frame, VirusMood mood, int size);

}  // namespace Assets::art
