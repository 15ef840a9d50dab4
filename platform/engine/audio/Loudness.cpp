#include "platform/engine/audio/Loudness.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double Run(double x) {
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two stages of K-weighting, for any rate: a high shelf of about +4 dB
// above 1.5 kHz (the head) and a high-pass near 38 Hz.
Biquad Shelf(double rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(kPi * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0);
    const double vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0,
            (1.0 - k / q + k * k) / a0};
}

Biquad HighPass(double rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(kPi * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

double ToLufs(double meanSquare) { return meanSquare > 0 ? -0.691 + 10.0 * std::log10(meanSquare) : kNoLoudness; }

}  // namespace

double IntegratedLoudness(const float* samples, size_t frames, int channels, int sampleRate) {
    if (!samples || channels < 1 || sampleRate < 1) return kNoLoudness;
    const size_t ch = static_cast<size_t>(channels);
    const size_t step = static_cast<size_t>(sampleRate) / 10;  // 100 ms: blocks of 400 ms overlap by three quarters
    if (step == 0 || frames < 4 * step) return kNoLoudness;
    // Squared K-weighted samples summed over the channels, per 100 ms.
    std::vector<double> quarter(frames / step, 0.0);
    for (size_t c = 0; c < ch && c < 2; ++c) {
        Biquad shelf = Shelf(sampleRate), high = HighPass(sampleRate);
        for (size_t i = 0; i < quarter.size() * step; ++i) {
            const double y = high.Run(shelf.Run(samples[i * ch + c]));
            quarter[i / step] += y * y;
        }
    }
    std::vector<double> blocks;
    for (size_t b = 0; b + 4 <= quarter.size(); ++b)
        blocks.push_back((quarter[b] + quarter[b + 1] + quarter[b + 2] + quarter[b + 3]) / static_cast<double>(4 * step));
    // Gating: blocks under -70 LUFS are silence; then blocks 10 LU under the
    // mean of the rest are the quiet moments that do not set the level.
    auto meanAbove = [&](double gate) {
        double sum = 0;
        size_t n = 0;
        for (double z : blocks)
            if (ToLufs(z) > gate) {
                sum += z;
                ++n;
            }
        return n ? sum / static_cast<double>(n) : 0.0;
    };
    const double absolute = meanAbove(-70.0);
    if (absolute <= 0) return kNoLoudness;
    return ToLufs(meanAbove(ToLufs(absolute) - 10.0));
}

namespace {

// Hann-windowed sinc taps for the three points between two samples.
struct QuarterTaps {
    float taps[3][2 * kTruePeakHalfTaps];
    QuarterTaps() {
        for (int q = 1; q <= 3; ++q) {
            for (int k = -kTruePeakHalfTaps + 1; k <= kTruePeakHalfTaps; ++k) {
                const double t = q / 4.0 - k;  // distance from tap k
                const double sinc = std::sin(kPi * t) / (kPi * t);
                const double window = 0.5 + 0.5 * std::cos(kPi * t / (kTruePeakHalfTaps + 0.5));
                taps[q - 1][k + kTruePeakHalfTaps - 1] = static_cast<float>(sinc * window);
            }
        }
    }
};

const QuarterTaps& Taps() {
    static const QuarterTaps taps;
    return taps;
}

}  // namespace

float InterpolateQuarter(const float* x, int stride, int quarter) {
    const float* taps = Taps().taps[std::clamp(quarter, 1, 3) - 1];
    float sum = 0;
    for (int k = -kTruePeakHalfTaps + 1; k <= kTruePeakHalfTaps; ++k) sum += x[k * stride] * taps[k + kTruePeakHalfTaps - 1];
    return sum;
}

double TruePeak(const float* samples, size_t frames, int channels) {
    if (!samples || channels < 1) return 0;
    const int h = kTruePeakHalfTaps;
    double peak = 0;
    for (size_t i = 0; i < frames * static_cast<size_t>(channels); ++i) peak = std::max(peak, std::abs(static_cast<double>(samples[i])));
    for (int c = 0; c < channels; ++c) {
        // The points a quarter, a half and three quarters of the way between samples.
        for (size_t i = static_cast<size_t>(h - 1); i + static_cast<size_t>(h) < frames; ++i) {
            const float* x = samples + i * static_cast<size_t>(channels) + c;
            for (int q = 1; q <= 3; ++q) peak = std::max(peak, static_cast<double>(std::abs(InterpolateQuarter(x, channels, q))));
        }
    }
    return peak;
}

}  // namespace engine
