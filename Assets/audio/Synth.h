#pragma once
// The small synthesizer behind the music and the effects: a stereo mix buffer,
// a sine table, envelopes and one-pole filters. Notes are rendered one at a
// time straight into the buffer, only over the samples they sound.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Assets::audio {

inline constexpr int kSampleRate = 44100;
inline constexpr float kTwoPi = 6.28318530718f;

class SineTable {
public:
    static constexpr int kSize = 4096;
    SineTable() {
        for (int i = 0; i <= kSize; ++i) table_[static_cast<size_t>(i)] = std::sin(kTwoPi * static_cast<float>(i) / kSize);
    }
    // phase in cycles; any real value of modest size.
    float operator()(float phase) const {
        const float p = phase * kSize;
        int i = static_cast<int>(p);
        if (p < static_cast<float>(i)) --i;  // floor without a library call
        const float f = p - static_cast<float>(i);
        const size_t k = static_cast<size_t>(i & (kSize - 1));
        const float a = table_[k], b = table_[k + 1];
        return a + (b - a) * f;
    }

private:
    std::array<float, kSize + 1> table_{};
};

// The one shared table: immutable once built.
inline const SineTable& Sine() {
    static const SineTable table;
    return table;
}

struct StereoBuffer {
    std::vector<float> left, right;

    explicit StereoBuffer(size_t frames) : left(frames, 0.0f), right(frames, 0.0f) {}
    size_t frames() const { return left.size(); }

    void Add(size_t i, float v, float gainL, float gainR) {
        if (i >= left.size()) return;
        left[i] += v * gainL;
        right[i] += v * gainR;
    }
};

// Equal-power pan: -1 left, 0 centre, 1 right.
struct Pan {
    float l, r;
    explicit Pan(float pan) {
        const float a = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * 3.14159265f;
        l = std::cos(a);
        r = std::sin(a);
    }
};

// Attack, decay to sustain while held, then release; times in seconds.
struct Adsr {
    float attack = 0.005f, decay = 0.1f, sustain = 0.7f, release = 0.1f;
};

// Decaying tails and filters sink into denormal floats, which are many times
// slower to compute; rendering flushes them to zero. Restores the mode after.
class FlushDenormals {
public:
#if defined(__SSE__)
    FlushDenormals() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040u); }  // FTZ | DAZ
    ~FlushDenormals() { _mm_setcsr(saved_); }

private:
    unsigned saved_;
#else
    // No portable switch elsewhere (WebAssembly has none at all); the render
    // keeps its denormals there and is only slower on their tails.
    FlushDenormals() {}  // user-provided: a guard object is not an unused variable
#endif
public:
    FlushDenormals(const FlushDenormals&) = delete;
    FlushDenormals& operator=(const FlushDenormals&) = delete;
};

// Walks an Adsr one sample at a time with straight-line segments (no division
// or branch-heavy look-up per sample).
class EnvelopeRun {
public:
    EnvelopeRun(const Adsr& env, float gate, float sampleRate)
        : env_(env), gateSamples_(static_cast<long>(gate * sampleRate)),
          attackStep_(1.0f / std::max(env.attack * sampleRate, 1.0f)),
          decayStep_((1.0f - env.sustain) / std::max(env.decay * sampleRate, 1.0f)),
          releaseSamples_(std::max(env.release * sampleRate, 1.0f)) {}

    // True once the note can no longer be heard (a plucked note whose decay
    // reached silence, or the end of the release).
    bool Silent() const { return n_ > 0 && level_ <= 0.0f && stage_ != 0; }

    float Next() {
        const float out = level_;
        if (n_ == gateSamples_) {
            stage_ = 3;
            releaseStep_ = level_ / releaseSamples_;
        }
        ++n_;
        switch (stage_) {
            case 0:
                level_ += attackStep_;
                if (level_ >= 1.0f) { level_ = 1.0f; stage_ = 1; }
                break;
            case 1:
                level_ -= decayStep_;
                if (level_ <= env_.sustain) { level_ = std::max(env_.sustain, 0.0f); stage_ = 2; }
                break;
            case 3: level_ = std::max(0.0f, level_ - releaseStep_); break;
            default: break;
        }
        return out;
    }

private:
    Adsr env_;
    long gateSamples_;
    float attackStep_, decayStep_, releaseSamples_, releaseStep_ = 0.0f;
    float level_ = 0.0f;
    long n_ = 0;
    int stage_ = 0;
};

// Exponential fall by a time constant, one multiply per sample.
struct Decay {
    float value, k;
    Decay(float start, float seconds, float sampleRate) : value(start), k(std::exp(-1.0f / (seconds * sampleRate))) {}
    float Next() {
        const float v = value;
        value *= k;
        return v;
    }
};

// One-pole low-pass; coefficient from a cut-off in Hz.
struct OnePole {
    float a = 1.0f, z = 0.0f;
    void SetCutoff(float hz) { a = 1.0f - std::exp(-kTwoPi * std::min(hz, 20000.0f) / kSampleRate); }
    float Low(float x) { return z += a * (x - z); }
    float High(float x) { return x - Low(x); }
};

// Second-order low-pass (Butterworth section with quality q); two in a row
// with q 0.54 and 1.31 make a fourth-order Butterworth.
struct Biquad {
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float z1 = 0, z2 = 0;
    void LowPass(float hz, float q) {
        const float w = kTwoPi * hz / kSampleRate;
        const float alpha = std::sin(w) / (2.0f * q), c = std::cos(w);
        const float a0 = 1.0f + alpha;
        b0 = (1.0f - c) * 0.5f / a0;
        b1 = (1.0f - c) / a0;
        b2 = b0;
        a1 = -2.0f * c / a0;
        a2 = (1.0f - alpha) / a0;
    }
    float Run(float x) {  // transposed direct form II
        const float y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The top of every finished sound: a steep fall above `hz`, so that little is
// left over 12 kHz, where the synthesis has nothing worth hearing.
struct TopCut {
    Biquad a, b;
    explicit TopCut(float hz = 9500.0f) {
        a.LowPass(hz, 0.5412f);
        b.LowPass(hz, 1.3066f);
    }
    float Run(float x) { return b.Run(a.Run(x)); }
};

// White noise from a 32-bit LCG, in [-1, 1).
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed * 747796405u + 2891336453u) {}
    float operator()() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(static_cast<int32_t>(state)) * (1.0f / 2147483648.0f);
    }
};

inline float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }
inline size_t ToFrame(double seconds) { return seconds <= 0 ? 0 : static_cast<size_t>(seconds * kSampleRate + 0.5); }

}  // namespace Assets::audio
