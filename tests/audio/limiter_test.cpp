// The limiter on the final mix: loud sums come out under -1 dBFS true peak,
// quiet sound passes untouched (only later), and the gain comes back after.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AudioTestKit.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/audio/Loudness.h"
#include "platform/engine/audio/PeakLimiter.h"

using namespace engine;
using namespace audiotest;

namespace {

// Runs `in` through a fresh limiter in blocks of `block` frames.
std::vector<float> Limit(std::vector<float> in, size_t block = 735) {
    // The copy is processed in place and keeps its length. Because the limiter delays its output,
    // the result begins with silence and the last few frames of the input never come out. The
    // final block is cut to the frames that remain.
    PeakLimiter limiter;
    for (size_t at = 0; at < in.size() / 2; at += block)
        limiter.Process(in.data() + 2 * at, std::min(block, in.size() / 2 - at));
    return in;
}

// Silence gives minus infinity, which passes any upper bound; the lower bound in the ceiling test
// is what catches a limiter that mutes everything.
double TruePeakDb(const std::vector<float>& s) { return 20 * std::log10(TruePeak(s.data(), s.size() / 2, 2)); }

// The right side is the left negated, so the two sides always carry equal peaks. An amplitude
// above 1 is intended, as the input of the limiter may exceed full scale.
std::vector<float> Sine(double seconds, double amplitude, double hz, double phase = 0) {
    std::vector<float> s;
    for (size_t i = 0; i < static_cast<size_t>(seconds * 44100); ++i) {
        const float v = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(i) / 44100 + phase));
        s.push_back(v);
        s.push_back(-v);
    }
    return s;
}

}  // namespace

TEST(PeakLimiter, LoudSignalsComeOutUnderTheCeiling) {
    struct Case {
        const char* what;
        std::vector<float> in;
    };
    std::vector<float> bursts = Sine(2.0, 0.2, 220);
    // i / 2 turns a sample index into a frame, so both sides of a frame are raised together. For
    // the first 300 frames of every 11025 the peak of 0.2 becomes 2.4.
    for (size_t i = 0; i < bursts.size(); ++i)
        if ((i / 2) % 11025 < 300) bursts[i] *= 12.0f;  // sudden hits, four times a second
    std::vector<float> noise;
    uint32_t state = 1;
    for (int i = 0; i < 44100 * 2; ++i) {
        state = state * 1664525u + 1013904223u;
        // Dividing the signed state by 2^31 gives values from -1 to just under 1, scaled here to
        // 2.5. The fixed start state makes the noise the same in each run.
        noise.push_back(2.5f * static_cast<float>(static_cast<int32_t>(state)) / 2147483648.0f);
    }
    const Case cases[] = {
        {"a sine whose peaks fall between samples", Sine(1.0, 1.6, 44100 / 4.0, M_PI / 4)},
        {"a loud low tone", Sine(1.0, 3.0, 80)},
        {"bursts out of quiet", bursts},
        {"loud noise", noise},
        {"a step to full scale and over", std::vector<float>(44100 * 2, 1.4f)},
    };
    for (const Case& c : cases) {
        const std::vector<float> out = Limit(c.in);
        EXPECT_LE(TruePeakDb(out), -1.0) << c.what;
        EXPECT_GT(TruePeakDb(out), -3.0) << c.what << ": held down far more than needed";
    }
}

TEST(PeakLimiter, QuietSoundPassesUntouchedOnlyLater) {
    // A peak of 0.5 is well under the ceiling of about 0.89, so the gain must stay at exactly 1
    // and the output is the input moved by the latency.
    const std::vector<float> in = Sine(0.5, 0.5, 440);
    PeakLimiter limiter;
    std::vector<float> out = in;
    limiter.Process(out.data(), out.size() / 2);
    const size_t delay = limiter.latency();
    EXPECT_GT(delay, 0u);
    EXPECT_LT(delay, 200u);  // under 5 ms
    for (size_t i = 0; i < delay * 2; ++i) ASSERT_EQ(out[i], 0.0f);
    for (size_t i = delay * 2; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], in[i - delay * 2]) << i;
    EXPECT_EQ(limiter.gain(), 1.0f);
}

TEST(PeakLimiter, TheGainComesBackAfterALoudMoment) {
    std::vector<float> s = Sine(0.2, 2.0, 300);
    const std::vector<float> quiet = Sine(1.5, 0.3, 300);
    s.insert(s.end(), quiet.begin(), quiet.end());
    PeakLimiter limiter;
    // The first call covers just the loud 0.2 seconds, 8820 frames. Bringing a peak of 2.0 down to
    // 0.89 takes a gain of about 0.45, hence the bound of 0.5.
    limiter.Process(s.data(), 44100 / 5);
    EXPECT_LT(limiter.gain(), 0.5f);
    limiter.Process(s.data() + 2 * (44100 / 5), s.size() / 2 - 44100 / 5);
    EXPECT_GT(limiter.gain(), 0.99f);
    // The last half second is the quiet tone as it went in.
    float last = 0;
    // The last 44100 values are 22050 stereo frames, half a second, by which time the gain has
    // long recovered from the loud part.
    for (size_t i = s.size() - 44100; i < s.size(); ++i) last = std::max(last, std::abs(s[i]));
    EXPECT_NEAR(last, 0.3f, 0.01f);
}

TEST(PeakLimiter, SamplesThatAreNotNumbersBecomeSilence) {
    std::vector<float> s = Sine(0.1, 0.5, 440);
    // Indexes 1000 and 1001 are the two sides of frame 500, and 2000 is the left side of frame
    // 1000. Every output value is checked, because one bad sample that reached the gain would
    // spoil all that follows.
    s[1000] = std::nanf("");
    s[1001] = INFINITY;
    s[2000] = -INFINITY;
    const std::vector<float> out = Limit(s);
    for (float v : out) ASSERT_TRUE(std::isfinite(v));
    EXPECT_LE(TruePeakDb(out), -1.0);
}

TEST(PeakLimiter, TheMixerPutsItLastWhenAskedTo) {
    AudioMixer mixer;
    Engine e;
    AudioMixerGroup& group = mixer.AddGroup("Sounds");
    mixer.UseLimiter();
    ASSERT_NE(mixer.limiter(), nullptr);
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 4; ++i) {
        auto& s = e.CreateObject("source").AddComponent<AudioSource>();
        s.SetOutput(&group);
        s.SetClip(Level(44100, 0.9f));
        s.Play();
    }
    std::vector<float> out = RenderFrames(mixer, 22050);
    EXPECT_LE(TruePeakDb(out), -1.0);
    // The steady sum of 3.6 comes out held just under the ceiling.
    EXPECT_GT(out[2 * 20000], 0.8f);
}

// The limiter's window extremes are kept as running ones; they must give what
// a scan of the same window gives, through rises, falls, ties and long runs
// that wrap its storage many times.
template <size_t N, bool Smaller>
void ExpectSameAsAScan(const std::vector<float>& values, const char* what) {
    // Push() returns the extreme of the last N values including the new one. Until N values have
    // arrived the window is shorter: with N = 5, value 3 scans 0 to 3 and value 7 scans 3 to 7.
    RunningExtreme<N, Smaller> running;
    for (size_t i = 0; i < values.size(); ++i) {
        const size_t from = i + 1 >= N ? i + 1 - N : 0;
        float want = values[from];
        for (size_t k = from; k <= i; ++k) want = Smaller ? std::min(want, values[k]) : std::max(want, values[k]);
        ASSERT_EQ(running.Push(values[i]), want) << what << ", window " << N << ", value " << i;
    }
}

TEST(RunningExtreme, MatchesAScanOfTheWindow) {
    std::vector<float> noise, rising, falling, steps;
    uint32_t state = 5;
    for (int i = 0; i < 2000; ++i) {
        state = state * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly, so the values lie in [0, 1)
        // without rounding.
        noise.push_back(static_cast<float>(state >> 8) / 16777216.0f);
        rising.push_back(static_cast<float>(i));
        falling.push_back(static_cast<float>(2000 - i));
        steps.push_back(static_cast<float>((i / 7) % 3));  // ties and plateaus
    }
    for (const auto& [what, values] : {std::pair{"noise", noise}, {"rising", rising}, {"falling", falling}, {"steps", steps}}) {
        // A window of 1 must return each value as it comes. The windows of 12 and 66 are longer
        // than the seven-value plateaus in steps, so they hold ties and several levels at once.
        ExpectSameAsAScan<1, false>(values, what);
        ExpectSameAsAScan<12, false>(values, what);
        ExpectSameAsAScan<66, true>(values, what);
        ExpectSameAsAScan<5, true>(values, what);
    }
}
