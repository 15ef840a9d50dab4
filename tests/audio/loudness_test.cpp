// The meters the audio tests trust: integrated loudness against the
// broadcast reference signals, and the true peak between samples.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/audio/Loudness.h"

using namespace engine;

namespace {

// Stereo sine, the same on both sides, `seconds` long at peak level `db` dBFS.
void AddSine(std::vector<float>& out, double seconds, double db, double hz = 1000.0, double phase = 0.0) {
    const size_t frames = static_cast<size_t>(seconds * 44100);
    const double amplitude = std::pow(10.0, db / 20.0);
    for (size_t i = 0; i < frames; ++i) {
        const float v = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / 44100 + phase));
        out.push_back(v);
        out.push_back(v);
    }
}

double Lufs(const std::vector<float>& s) { return IntegratedLoudness(s.data(), s.size() / 2, 2, 44100); }

}  // namespace

TEST(Loudness, ReferenceSinesReadTheirLevel) {
    // A 1 kHz stereo sine at -23 dBFS reads -23 LUFS; the scale is in decibels.
    for (double db : {-23.0, -33.0, -16.0}) {
        std::vector<float> s;
        AddSine(s, 20, db);
        EXPECT_NEAR(Lufs(s), db, 0.1) << db;
    }
}

TEST(Loudness, QuietStretchesAreGatedOut) {
    // 20 s at -36, 60 s at -23, 20 s at -36: the quiet parts sit more than
    // 10 LU under the programme and do not pull it down.
    std::vector<float> s;
    AddSine(s, 20, -36);
    AddSine(s, 60, -23);
    AddSine(s, 20, -36);
    EXPECT_NEAR(Lufs(s), -23.0, 0.1);
    // Silence around a tone counts for nothing at all.
    std::vector<float> gaps(44100 * 2 * 10, 0.0f);
    AddSine(gaps, 10, -20);
    EXPECT_NEAR(Lufs(gaps), -20.0, 0.1);
}

TEST(Loudness, WeightingFollowsTheEar) {
    // The head's shelf lifts the highs (about 3.3 dB at 4 kHz, rising to 4);
    // the lows are cut.
    std::vector<float> high, low;
    AddSine(high, 10, -20, 4000);
    AddSine(low, 10, -20, 30);
    EXPECT_GT(Lufs(high), -20.0 + 2.5);
    EXPECT_LT(Lufs(high), -20.0 + 4.0);
    EXPECT_LT(Lufs(low), -20.0 - 1.5);
}

TEST(Loudness, NothingToMeasure) {
    std::vector<float> silence(44100 * 2 * 5, 0.0f), brief;
    AddSine(brief, 0.3, -10);
    EXPECT_EQ(Lufs(silence), kNoLoudness);
    EXPECT_EQ(Lufs(brief), kNoLoudness);
    EXPECT_EQ(IntegratedLoudness(nullptr, 100000, 2, 44100), kNoLoudness);
    EXPECT_EQ(IntegratedLoudness(brief.data(), brief.size() / 2, 0, 44100), kNoLoudness);
}

TEST(TruePeak, FindsThePeakBetweenSamples) {
    // A sine at a quarter of the rate, 45 degrees off: every sample sits at
    // 0.707 of the wave's height, which only oversampling sees.
    std::vector<float> s;
    AddSine(s, 0.5, 0.0, 44100 / 4.0, M_PI / 4);
    float samplePeak = 0;
    for (float v : s) samplePeak = std::max(samplePeak, std::abs(v));
    EXPECT_NEAR(samplePeak, 0.7071f, 1e-3f);
    EXPECT_NEAR(20 * std::log10(TruePeak(s.data(), s.size() / 2, 2)), 0.0, 0.3);
    // A single sample is its own peak; silence has none.
    std::vector<float> click(200, 0.0f);
    click[100] = -0.5f;
    EXPECT_NEAR(TruePeak(click.data(), 100, 2), 0.5, 1e-6);
    EXPECT_EQ(TruePeak(click.data(), 0, 2), 0.0);
}
