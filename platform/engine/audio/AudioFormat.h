#pragma once
// The one output format of the game's mix: interleaved float stereo at 44.1 kHz.
// Clips may come at other rates or in mono; voices resample them into this.

namespace engine {

inline constexpr int kOutputSampleRate = 44100;
inline constexpr int kOutputChannels = 2;

}  // namespace engine
