#pragma once
// Keeps the summed mix inside [-1, 1] without the hard edge of a clip: below
// the knee a sample passes unchanged, above it the curve bends smoothly toward
// full scale (same slope at the knee, so quiet passages are untouched and a
// pile-up of effects saturates softly instead of crackling).
#include <cmath>

namespace engine {

inline constexpr float kLimiterKnee = 0.75f;

inline float SoftLimit(float x) {
    if (std::isnan(x)) return 0.0f;  // a broken clip must not reach the device
    const float a = std::fabs(x);
    if (a <= kLimiterKnee) return x;
    constexpr float room = 1.0f - kLimiterKnee;
    const float y = kLimiterKnee + room * std::tanh((a - kLimiterKnee) / room);
    return std::copysign(y, x);
}

}  // namespace engine
