#pragma once
#include "Assets/art/Paint.h"

namespace Assets::art {

// The bonus popup's chunky digit 0..9 (white with a warm outline).
Image DrawBonusDigit(int digit);
// The HUD's seven-segment digit 0..9, unlit segments faintly visible.
Image DrawHudDigit(int digit);

}  // namespace Assets::art
