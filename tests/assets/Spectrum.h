#pragma once
// Measures of rendered sound for the audio tests: band energy from a Fourier
// transform, and how much a track resembles itself shifted in time.
#include <algorithm>
#include <cmath>
#include <complex>
#include <utility>
#include <vector>

namespace spectrum {

inline void Fft(std::vector<std::complex<double>>& a, bool inverse) {
    const size_t n = a.size();
    for (size_t i = 1, j = 0; i < n; ++i) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const double angle = 2 * M_PI / static_cast<double>(len) * (inverse ? -1 : 1);
        const std::complex<double> step(std::cos(angle), std::sin(angle));
        for (size_t i = 0; i < n; i += len) {
            std::complex<double> w(1);
            for (size_t j = 0; j < len / 2; ++j) {
                const auto u = a[i + j], v = a[i + j + len / 2] * w;
                a[i + j] = u + v;
                a[i + j + len / 2] = u - v;
                w *= step;
            }
        }
    }
}

inline size_t PowerOfTwoAtLeast(size_t n) {
    size_t p = 1;
    while (p < n) p <<= 1;
    return p;
}

// The share of the energy of interleaved stereo `samples` above `hz`.
inline double ShareAbove(const std::vector<float>& samples, double hz, double rate = 44100) {
    const size_t frames = samples.size() / 2;
    const size_t n = PowerOfTwoAtLeast(frames);
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < frames; ++i) a[i] = 0.5 * (samples[2 * i] + samples[2 * i + 1]);
    Fft(a, false);
    double above = 0, all = 0;
    for (size_t k = 1; k < n / 2; ++k) {
        const double e = std::norm(a[k]);
        all += e;
        if (static_cast<double>(k) * rate / static_cast<double>(n) > hz) above += e;
    }
    return all > 0 ? above / all : 0;
}

// The highest normalised correlation of the track with itself shifted by a
// lag from `minLag` to `frames - minOverlap` (in seconds): near 1 when some
// stretch of it comes back, as a repeated phrase does. Mono, without the
// lows (a steady kick drum is a beat, not a phrase) and at a quarter of the
// rate (the shape of the music, not its hiss).
inline double MostAlikeShifted(const std::vector<float>& samples, double minLag, double minOverlap, double rate = 44100) {
    std::vector<double> x;
    const double keep = std::exp(-2 * M_PI * 250.0 / rate);  // one-pole high-pass at 250 Hz
    double low = 0, sum = 0;
    for (size_t i = 0; i + 1 < samples.size(); i += 2) {
        const double v = 0.5 * (samples[i] + samples[i + 1]);
        low = keep * low + (1 - keep) * v;
        sum += v - low;
        if ((i / 2) % 4 == 3) {
            x.push_back(sum);
            sum = 0;
        }
    }
    const double r = rate / 4;
    const size_t m = x.size(), n = PowerOfTwoAtLeast(2 * m);
    std::vector<std::complex<double>> a(n);
    for (size_t i = 0; i < m; ++i) a[i] = x[i];
    Fft(a, false);
    for (auto& v : a) v *= std::conj(v);
    Fft(a, true);
    std::vector<double> energy(m + 1, 0.0);  // running sums of squares
    for (size_t i = 0; i < m; ++i) energy[i + 1] = energy[i] + x[i] * x[i];
    double best = 0;
    const size_t from = static_cast<size_t>(minLag * r), overlap = static_cast<size_t>(minOverlap * r);
    for (size_t lag = from; lag + overlap < m; ++lag) {
        const double head = energy[m - lag], tail = energy[m] - energy[lag];
        if (head > 0 && tail > 0) best = std::max(best, a[lag].real() / static_cast<double>(n) / std::sqrt(head * tail));
    }
    return best;
}

}  // namespace spectrum
