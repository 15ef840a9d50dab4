#pragma once
// Measures of finished sound: integrated loudness with K-weighting and gating
// (in LUFS, the broadcast way of saying how loud a programme feels) and the
// true peak (the highest point of the waveform between samples too, found by
// oversampling four times). Interleaved float samples, any rate, 1 or 2
// channels. Used by the audio tests and tools; nothing here runs per frame.
#include <cstddef>

namespace engine {

inline constexpr double kNoLoudness = -200.0;  // silence, or too short to measure (under 400 ms)

double IntegratedLoudness(const float* samples, size_t frames, int channels, int sampleRate);

// The largest magnitude of the signal four times oversampled, as a factor
// (1 is full scale); at least the largest sample.
double TruePeak(const float* samples, size_t frames, int channels);

// One windowed-sinc interpolation: the value of `x` a quarter (1), a half (2)
// or three quarters (3) of the way from x[0] to x[1], using samples
// x[-kTruePeakHalfTaps + 1 .. kTruePeakHalfTaps], `stride` floats apart.
inline constexpr int kTruePeakHalfTaps = 6;
float InterpolateQuarter(const float* x, int stride, int quarter);

}  // namespace engine
