// The software mixer: how sources step through their clips, loop, pause,
// resample and sum through their groups.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AudioTestKit.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/audio/NullAudioDevice.h"
#include "platform/engine/audio/SoftLimiter.h"

using namespace engine;
using namespace audiotest;

namespace {

class MixerTest : public ::testing::Test {
protected:
    // The mixer outlives the engine's objects, as in the app.
    AudioMixer mixer;
    Engine e;
    // Initialised from the mixer, so it has to be declared after it. The reference stays usable
    // for the whole test because the mixer owns the group.
    AudioMixerGroup& music = mixer.AddGroup("Music");

    // Makes a stopped source, routed to Music unless another group is given. The engine owns it,
    // so the reference is good until its object is destroyed. A null clip is allowed and gives a
    // source that refuses to play.
    AudioSource& Source(std::shared_ptr<const AudioClip> clip, AudioMixerGroup* group = nullptr) {
        auto& s = e.CreateObject("source").AddComponent<AudioSource>();
        s.SetOutput(group ? group : &music);
        s.SetClip(std::move(clip));
        return s;
    }
};

}  // namespace

TEST_F(MixerTest, OneShotPlaysItsClipThenStopsAtTheEnd) {
    constexpr size_t n = 1000;
    auto& s = Source(Ramp(n));
    s.Play();
    // One frame short of the end, so the source must still be playing; the next render delivers
    // frame 999 first and then silence.
    auto out = RenderFrames(mixer, n - 1);
    EXPECT_TRUE(s.isPlaying());
    for (size_t i = 0; i < n - 1; ++i) {
        ASSERT_FLOAT_EQ(out[2 * i], RampAt(n, static_cast<double>(i))) << i;
        ASSERT_FLOAT_EQ(out[2 * i + 1], out[2 * i]) << "mono goes to both sides";
    }
    out = RenderFrames(mixer, 10);
    EXPECT_FLOAT_EQ(out[0], RampAt(n, n - 1));
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.timeSamples(), 0u);
    for (size_t i = 2; i < out.size(); ++i) EXPECT_EQ(out[i], 0.0f) << "silence after the end";
}

TEST_F(MixerTest, LoopingSourceWrapsWithoutAGap) {
    constexpr size_t n = 700;  // not a divisor of the block, so wraps fall mid-block
    auto& s = Source(Ramp(n));
    s.loop = true;
    s.Play();
    std::vector<float> all;
    for (int block = 0; block < 5; ++block) {
        auto out = RenderFrames(mixer, 512);
        all.insert(all.end(), out.begin(), out.end());
    }
    for (size_t i = 0; i < all.size() / 2; ++i) ASSERT_FLOAT_EQ(all[2 * i], RampAt(n, static_cast<double>(i % n))) << i;
    EXPECT_TRUE(s.isPlaying());
    // Five blocks of 512 are 2560 frames; three full rounds of 700 leave the source at 460.
    EXPECT_EQ(s.timeSamples(), (5u * 512u) % n);

    // Between the last frame and the first, a loop blends into its own start.
    auto& slow = Source(Ramp(4));
    slow.loop = true;
    slow.pitch = 0.5f;
    // Both sources share the mix, so the first is stopped to leave only the slow one in the
    // output.
    s.Stop();
    slow.Play();
    auto out = RenderFrames(mixer, 9);
    // At half speed output frame 7 stands at clip position 3.5, midway between the last frame
    // (0.375) and the first (0), which gives 0.1875. Frame 8 is position 4, which wraps to 0.
    EXPECT_FLOAT_EQ(out[2 * 7], (RampAt(4, 3) + RampAt(4, 0)) / 2);
    EXPECT_FLOAT_EQ(out[2 * 8], RampAt(4, 0));
}

TEST_F(MixerTest, PausedSourceHoldsItsPositionAndIsNotPlaying) {
    constexpr size_t n = 4000;
    auto& s = Source(Ramp(n));
    s.Play();
    RenderFrames(mixer, 100);
    s.Pause();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(s.isPaused());
    auto out = RenderFrames(mixer, 500);
    for (float v : out) ASSERT_EQ(v, 0.0f);
    // Rendering and advancing are separate paths through the mixer, and a paused source must hold
    // still in both.
    mixer.Advance(500);
    EXPECT_EQ(s.timeSamples(), 100u);
    s.UnPause();
    EXPECT_TRUE(s.isPlaying());
    out = RenderFrames(mixer, 1);
    EXPECT_FLOAT_EQ(out[0], RampAt(n, 100));
}

TEST_F(MixerTest, PlayRestartsFromTheBeginningAndStopRewinds) {
    auto& s = Source(Ramp(1000));
    s.Play();
    mixer.Advance(300);
    s.Play();
    EXPECT_EQ(s.timeSamples(), 0u);
    mixer.Advance(300);
    s.Pause();
    s.Play();  // a paused source starts over too
    EXPECT_EQ(s.timeSamples(), 0u);
    EXPECT_TRUE(s.isPlaying());
    mixer.Advance(300);
    s.Stop();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_FALSE(s.isPaused());
    EXPECT_EQ(s.timeSamples(), 0u);
    // Stop() also clears the paused state, so UnPause() finds nothing to resume and must not start
    // the clip.
    s.UnPause();  // nothing to resume
    EXPECT_FALSE(s.isPlaying());
}

TEST_F(MixerTest, PitchResamples) {
    constexpr size_t n = 1000;
    auto& fast = Source(Ramp(n));
    fast.pitch = 2;
    fast.Play();
    // 499 frames at double speed leave the source at position 998 of 1000, still playing. One more
    // frame reaches the end.
    auto out = RenderFrames(mixer, n / 2 - 1);
    for (size_t i = 0; i < n / 2 - 1; ++i) ASSERT_FLOAT_EQ(out[2 * i], RampAt(n, 2.0 * static_cast<double>(i)));
    EXPECT_TRUE(fast.isPlaying());
    RenderFrames(mixer, 1);
    EXPECT_FALSE(fast.isPlaying()) << "twice as fast: over in half the frames";

    auto& slow = Source(Ramp(n));
    slow.pitch = 0.5f;
    slow.Play();
    out = RenderFrames(mixer, 9);
    EXPECT_FLOAT_EQ(out[2 * 3], RampAt(n, 1.5)) << "halfway between frames 1 and 2";
    EXPECT_FLOAT_EQ(out[2 * 8], RampAt(n, 4.0));
}

// Each output frame moves the source by rate / 44100 * pitch clip frames. At 22050 Hz that is 0.5,
// so 441 frames last 882; at 88200 Hz it is 2, and 220.5 rounds up to 221. With pitch 9 held at 3
// the clip lasts 147 frames instead of 49.
TEST_F(MixerTest, ClipDurationFollowsItsRateAndThePitch) {
    struct Case {
        int rate;
        float pitch;
        size_t framesToEnd;  // output frames until a 441-frame clip is over
    } cases[] = {
        {44100, 1.0f, 441}, {22050, 1.0f, 882}, {88200, 1.0f, 221}, {22050, 2.0f, 441}, {44100, 3.0f, 147},
        {44100, 9.0f, 147},  // pitch is kept at 3 at most
    };
    for (const Case& c : cases) {
        auto& s = Source(Level(441, 0.1f, 1, c.rate));
        s.pitch = c.pitch;
        s.Play();
        // Stopping one frame short and then adding a single one pins the end to the exact frame
        // instead of a range.
        mixer.Advance(c.framesToEnd - 1);
        EXPECT_TRUE(s.isPlaying()) << c.rate << " " << c.pitch;
        mixer.Advance(1);
        EXPECT_FALSE(s.isPlaying()) << c.rate << " " << c.pitch;
    }
}

TEST_F(MixerTest, AdvancingLandsWhereRenderingLands) {
    // The headless path must play out exactly like the window's.
    struct Case {
        float pitch;
        bool loop;
        size_t frames;
    } cases[] = {{1.0f, false, 5000}, {1.0f, true, 50000}, {1.37f, true, 44100}, {0.3f, false, 30000},
                 {2.9f, true, 100000}, {1.37f, false, 10000}};
    for (const Case& c : cases) {
        auto& rendered = Source(Ramp(7919));
        auto& advanced = Source(Ramp(7919));
        for (AudioSource* s : {&rendered, &advanced}) {
            s->pitch = c.pitch;
            s->loop = c.loop;
        }
        rendered.Play();
        for (size_t done = 0; done < c.frames; done += 735) {
            // The last block is what remains: 5000 frames are six blocks of 735 and one of 590.
            const size_t block = std::min<size_t>(735, c.frames - done);
            // Only one of the two moves in each call.
            advanced.Pause();
            RenderFrames(mixer, block);
            advanced.UnPause();
            // Started only after the first render, so that this source does not move in it. In
            // that first round the Pause() and UnPause() around the render find it stopped and do
            // nothing.
            if (done == 0) advanced.Play();
            rendered.Pause();
            mixer.Advance(block);
            rendered.UnPause();
        }
        EXPECT_EQ(rendered.timeSamples(), advanced.timeSamples()) << c.pitch << " " << c.loop;
        // time() is compared as well as the whole sample position, so the two paths must agree in
        // every measure of where the source stands.
        EXPECT_DOUBLE_EQ(rendered.time(), advanced.time());
        EXPECT_EQ(rendered.isPlaying(), advanced.isPlaying());
        // Both are stopped before the next case, whose new pair shares the same mixer.
        rendered.Stop();
        advanced.Stop();
    }
}

// The gain is 10^(dB / 20): -20 dB makes 0.5 into 0.05. At -80 dB that formula would leave
// 0.00005, more than the tolerance allows, so the floor has to be true silence.
TEST_F(MixerTest, GroupLevelsInDecibels) {
    mixer.ExposeVolume("MusicVol", music);
    auto& s = Source(Level(100000, 0.5f));
    s.loop = true;
    s.Play();
    struct Case {
        float db;
        float expected;
    } cases[] = {{0.0f, 0.5f}, {-6.0206f, 0.25f}, {-20.0f, 0.05f}, {-80.0f, 0.0f}, {-200.0f, 0.0f}};
    for (const Case& c : cases) {
        ASSERT_TRUE(mixer.SetFloat("MusicVol", c.db));
        RenderFrames(mixer, 1024);  // past the gain ramp
        auto out = RenderFrames(mixer, 16);
        EXPECT_NEAR(out[0], c.expected, 1e-5) << c.db;
        EXPECT_NEAR(out[31], c.expected, 1e-5) << c.db;
    }
    float db = 0;
    ASSERT_TRUE(mixer.GetFloat("MusicVol", db));
    EXPECT_EQ(db, -80.0f) << "kept at the floor";
}

TEST_F(MixerTest, ExposedParametersRejectUnknownNamesAndNaN) {
    mixer.ExposeVolume("MusicVol", music);
    // The value 1 is a marker: a failed GetFloat() must leave the caller's variable as it was.
    float db = 1;
    EXPECT_FALSE(mixer.SetFloat("Nope", -3));
    EXPECT_FALSE(mixer.GetFloat("Nope", db));
    EXPECT_EQ(db, 1.0f);
    ASSERT_TRUE(mixer.SetFloat("MusicVol", -3));
    // NaN is refused and the earlier -3 stays. Values that are merely out of range are accepted
    // and clamped, to 20 at the top and -80 at the bottom, and that includes minus infinity.
    EXPECT_FALSE(mixer.SetFloat("MusicVol", std::nanf("")));
    ASSERT_TRUE(mixer.GetFloat("MusicVol", db));
    EXPECT_EQ(db, -3.0f);
    ASSERT_TRUE(mixer.SetFloat("MusicVol", 99));
    ASSERT_TRUE(mixer.GetFloat("MusicVol", db));
    EXPECT_EQ(db, 20.0f);
    ASSERT_TRUE(mixer.SetFloat("MusicVol", -INFINITY));
    ASSERT_TRUE(mixer.GetFloat("MusicVol", db));
    EXPECT_EQ(db, -80.0f);
}

TEST_F(MixerTest, VolumeMuteAndMasterMultiply) {
    auto& s = Source(Level(100000, 0.5f, 2));
    s.loop = true;
    s.volume = 0.5f;
    s.Play();
    // The factors multiply: 0.5 from the clip, 0.5 from the source and about 0.5 from the master
    // give 0.125.
    mixer.master().SetVolumeDb(-6.0206f);
    RenderFrames(mixer, 1024);
    auto out = RenderFrames(mixer, 4);
    EXPECT_NEAR(out[0], 0.125f, 1e-5);
    EXPECT_NEAR(out[1], -0.125f, 1e-5) << "stereo keeps its sides";
    s.mute = true;
    RenderFrames(mixer, 1024);
    out = RenderFrames(mixer, 4);
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_TRUE(s.isPlaying()) << "muted plays on";
}

TEST_F(MixerTest, VolumeChangeRampsInsteadOfJumping) {
    auto& s = Source(Level(100000, 0.5f));
    s.loop = true;
    s.Play();
    // The source has to be sounding at full level before the change, or there would be no earlier
    // gain to ramp from.
    RenderFrames(mixer, 64);
    s.volume = 0;
    auto out = RenderFrames(mixer, 1024);
    EXPECT_GT(out[0], 0.45f);
    // The level may only fall, frame by frame, and has reached zero by frame 600. This is why
    // other tests render 1024 frames after a change before they measure.
    for (size_t i = 1; i < 512; ++i) ASSERT_LE(out[2 * i], out[2 * (i - 1)]);
    EXPECT_EQ(out[2 * 600], 0.0f);
}

TEST_F(MixerTest, SumsAreSoftLimited) {
    // Four clips of 0.9 add up to 3.6. The check begins at the first frame, so a newly started
    // source is at its full level at once, with no fade in. This mixer was not asked for the
    // look-ahead limiter, so the soft one shapes the sum.
    for (int i = 0; i < 4; ++i) Source(Level(1000, 0.9f)).Play();
    auto out = RenderFrames(mixer, 100);
    for (float v : out) {
        ASSERT_LE(v, 1.0f);
        ASSERT_GT(v, 0.95f);
    }
    // Up to 0.75 the curve returns its input exactly; at 0.8 it already bends, yet it keeps
    // rising, so louder input stays louder. NaN comes out as silence.
    EXPECT_EQ(SoftLimit(0.5f), 0.5f);
    EXPECT_EQ(SoftLimit(-0.75f), -0.75f);
    EXPECT_LT(SoftLimit(0.8f), 0.8f);
    EXPECT_LT(SoftLimit(0.8f), SoftLimit(0.9f));
    EXPECT_FLOAT_EQ(SoftLimit(-INFINITY), -1.0f);
    EXPECT_EQ(SoftLimit(std::nanf("")), 0.0f);
}

TEST_F(MixerTest, SourcesThatCannotPlayDoNothing) {
    auto& unrouted = e.CreateObject("u").AddComponent<AudioSource>();
    unrouted.SetClip(Ramp(100));
    unrouted.Play();
    EXPECT_FALSE(unrouted.isPlaying());

    auto& noClip = Source(nullptr);
    noClip.Play();
    EXPECT_FALSE(noClip.isPlaying());

    auto broken = std::make_shared<AudioClip>();
    // Three samples over zero channels form no whole frame, so the clip must be rejected before
    // anything divides by the channel count.
    broken->channels = 0;
    broken->samples = {1, 2, 3};
    auto& bad = Source(broken);
    bad.Play();
    EXPECT_FALSE(bad.isPlaying());

    auto& inactive = Source(Ramp(100));
    inactive.gameObject().SetActive(false);
    inactive.Play();
    EXPECT_FALSE(inactive.isPlaying());
}

TEST_F(MixerTest, NewClipStops) {
    auto& s = Source(Ramp(1000));
    s.Play();
    mixer.Advance(500);
    // The new clip has 10 frames and the source stood at 500. Keeping the old position would point
    // past the end, so a clip change both stops and rewinds.
    s.SetClip(Ramp(10));
    EXPECT_FALSE(s.isPlaying());
    EXPECT_EQ(s.timeSamples(), 0u);
}

TEST_F(MixerTest, DeactivationStopsAndPlayOnAwakeStartsOnActivation) {
    auto& s = Source(Ramp(10000));
    s.playOnAwake = true;
    s.gameObject().SetActive(false);
    // The mixer notices a change of the active state while it processes a block, so a block has to
    // run between switching off and on for the activation to register.
    mixer.Advance(10);
    s.gameObject().SetActive(true);
    mixer.Advance(10);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_EQ(s.timeSamples(), 10u) << "starts with the block that sees it active";
    s.gameObject().SetActive(false);
    mixer.Advance(10);
    EXPECT_FALSE(s.isPlaying());

    auto& plain = Source(Ramp(10000));
    plain.Play();
    // Disabling the component acts like deactivating its object: the source stops for good, and
    // enabling it again is not a resume.
    plain.enabled = false;
    mixer.Advance(10);
    EXPECT_FALSE(plain.isPlaying());
    plain.enabled = true;
    mixer.Advance(10);
    EXPECT_FALSE(plain.isPlaying()) << "without play-on-awake it stays stopped";
}

TEST_F(MixerTest, DestroyedSourcesLeaveTheMix) {
    auto& s = Source(Ramp(1000));
    s.Play();
    EXPECT_EQ(mixer.sourceCount(), 1u);
    e.Destroy(&s.gameObject());
    // Destroy() only marks the object; the engine step carries it out, and the source leaves the
    // mixer then.
    e.Step(0.016f);
    EXPECT_EQ(mixer.sourceCount(), 0u);
    auto out = RenderFrames(mixer, 10);
    EXPECT_EQ(out[0], 0.0f);
}

TEST_F(MixerTest, GroupsAreFoundByPath) {
    auto& sounds = mixer.AddGroup("Sounds");
    EXPECT_EQ(&mixer.AddGroup("Music"), &music) << "a name is one group";
    EXPECT_EQ(music.path(), "Master/Music");
    EXPECT_EQ(mixer.FindMatchingGroups("Music"), std::vector<AudioMixerGroup*>{&music});
    EXPECT_EQ(mixer.FindMatchingGroups("Sounds"), std::vector<AudioMixerGroup*>{&sounds});
    // The search matches against the path, and every path begins with Master, so this finds the
    // master itself, Master/Music and Master/Sounds, with the master in front.
    EXPECT_EQ(mixer.FindMatchingGroups("Master").size(), 3u);
    EXPECT_EQ(mixer.FindMatchingGroups("Master").front(), &mixer.master());
    EXPECT_TRUE(mixer.FindMatchingGroups("Voices").empty());
}

// This is the reverse of the usual order of destruction. The mixer has to clear the output of each
// source still routed to it, or the source would keep a dangling pointer and use it in Play().
TEST(MixerLifetime, AMixerThatGoesFirstLeavesItsSourcesSilent) {
    Engine e;
    auto mixer = std::make_unique<AudioMixer>();
    auto& s = e.CreateObject("s").AddComponent<AudioSource>();
    s.SetOutput(&mixer->AddGroup("Music"));
    s.SetClip(Ramp(100));
    s.Play();
    mixer.reset();
    EXPECT_EQ(s.output(), nullptr);
    EXPECT_FALSE(s.isPlaying());
    s.Play();
    EXPECT_FALSE(s.isPlaying());
}

TEST(MixerLifetime, RoutingMovesASourceBetweenMixers) {
    AudioMixer a, b;
    Engine e;
    auto& s = e.CreateObject("s").AddComponent<AudioSource>();
    s.SetOutput(&a.AddGroup("Music"));
    // A move between two groups of one mixer must not register the source twice, or it would be
    // mixed at double strength.
    s.SetOutput(&a.AddGroup("Sounds"));
    EXPECT_EQ(a.sourceCount(), 1u);
    s.SetOutput(&b.AddGroup("Music"));
    EXPECT_EQ(a.sourceCount(), 0u);
    EXPECT_EQ(b.sourceCount(), 1u);
    s.SetOutput(nullptr);
    EXPECT_EQ(b.sourceCount(), 0u);
}

TEST(NullAudioDevice, FollowsTheEngineStepToTheFrame) {
    AudioMixer mixer;
    struct Case {
        double dt;
        int steps;
        uint64_t frames;
    } cases[] = {{1.0 / 60, 60, 44100}, {1.0 / 50, 50, 44100}, {0.007, 1000, 308700}, {0, 10, 0}, {-1, 10, 0}};
    for (const Case& c : cases) {
        NullAudioDevice device(mixer);
        for (int i = 0; i < c.steps; ++i) device.Pump(c.dt);
        EXPECT_NEAR(static_cast<double>(device.framesPumped()), static_cast<double>(c.frames), 1.0) << c.dt;
    }
}

TEST(NullAudioDevice, RenderModeMovesSourcesLikeAdvanceMode) {
    AudioMixer mixer;
    Engine e;
    auto& group = mixer.AddGroup("Music");
    auto& s = e.CreateObject("s").AddComponent<AudioSource>();
    s.SetOutput(&group);
    s.SetClip(Ramp(30000));
    s.loop = true;
    s.Play();
    NullAudioDevice rendering(mixer, NullAudioDevice::Mode::Render);
    for (int i = 0; i < 90; ++i) rendering.Pump(1.0 / 60);
    // Ninety steps of 735 frames are 66150; two rounds of the 30000-frame clip leave the source at
    // 6150.
    EXPECT_EQ(mixer.framesElapsed(), 66150u);
    EXPECT_EQ(s.timeSamples(), 66150u % 30000u);
}

// A clip known by its length alone (a run that plays nothing) or whose samples
// come later (the window's music): silent, but its time runs as a full clip's,
// and once the samples are there they play from where the source has got to.
TEST_F(MixerTest, ClipsWithoutSamplesKeepTimeAndLateSamplesJoinInPlace) {
    constexpr size_t n = 3000;
    auto silent = std::make_shared<AudioClip>();
    silent->channels = 1;
    silent->lengthFrames = n;
    // Copies the length and channel count from the silent clip, so both keep the same time; the
    // holder for later samples is the one difference.
    auto late = std::make_shared<AudioClip>(*silent);
    late->late = std::make_shared<LateSamples>();
    auto& a = Source(silent);
    auto& b = Source(late);
    auto& c = Source(Ramp(n));
    for (AudioSource* s : {&a, &b, &c}) s->Play();

    auto out = RenderFrames(mixer, 1000);
    // The ramp was the only audible source. With it gone, the next block shows that the two clips
    // without samples add nothing.
    c.Stop();
    EXPECT_TRUE(late->late->wanted()) << "a source is waiting for these samples";
    EXPECT_EQ(a.timeSamples(), 1000u);
    EXPECT_EQ(b.timeSamples(), 1000u);
    out = RenderFrames(mixer, 100);
    for (float v : out) ASSERT_EQ(v, 0.0f);

    const std::shared_ptr<const AudioClip> ramp = Ramp(n);
    // At this point the source stands at 1100, after blocks of 1000 and 100. The samples must join
    // there and not at the start, so output frame 900 of the next block is clip frame 2000.
    late->late->Publish(ramp->samples);
    out = RenderFrames(mixer, 1000);
    // It fades in from silence over the first block's ramp, then plays the clip where it stands.
    EXPECT_LT(std::abs(out[0]), std::abs(RampAt(n, 1100)) * 0.01f + 1e-6f);
    EXPECT_FLOAT_EQ(out[2 * 900], RampAt(n, 2000));
    // From 2100, another 1000 frames pass the length of 3000, so both sources end inside this
    // block.
    out = RenderFrames(mixer, 1000);
    EXPECT_FALSE(a.isPlaying()) << "a clip without samples still ends at its length";
    EXPECT_FALSE(b.isPlaying());
}

namespace {

// Makes a ramp (as Ramp() holds) and remembers what it was asked for.
struct RampMaker : SampleMaker {
    size_t frames;
    // Not owned. The vector must stay alive for as long as anything may render the clip, since
    // each request is written to it.
    std::vector<std::pair<size_t, size_t>>* calls;
    RampMaker(size_t n, std::vector<std::pair<size_t, size_t>>* log) : frames(n), calls(log) {}
    // One float per frame, as the clip is mono. The values depend only on the frame number, so any
    // window can be made in any order and still match Ramp().
    void Make(size_t first, size_t count, float* out) override {
        calls->push_back({first, count});
        for (size_t i = 0; i < count; ++i) out[i] = RampAt(frames, static_cast<double>(first + i));
    }
};

// The clip holds no samples of its own, only its length and the stream, so whatever is heard has
// come through the maker.
std::shared_ptr<const AudioClip> StreamedRamp(size_t n, std::vector<std::pair<size_t, size_t>>* calls) {
    auto c = std::make_shared<AudioClip>();
    c->channels = 1;
    c->lengthFrames = n;
    c->stream = std::make_shared<StreamedSamples>(std::make_unique<RampMaker>(n, calls), 1, n);
    return c;
}

}  // namespace

// A streamed clip plays exactly like the same samples held whole, asking its
// maker for a window at a time as the mix reaches it; a muted one asks for
// nothing while its time runs, and is asked again where it then stands.
TEST_F(MixerTest, StreamedClipsPlayLikeHeldOnesAndMakeNothingWhileMuted) {
    constexpr size_t n = 10000;
    std::vector<std::pair<size_t, size_t>> calls;
    auto& s = Source(StreamedRamp(n, &calls));
    s.loop = true;
    s.Play();
    std::vector<float> all;
    // Twenty blocks of 735 are 14700 frames, enough to pass the end at 10000 once and show the
    // wrap.
    for (int block = 0; block < 20; ++block) {
        auto out = RenderFrames(mixer, 735);
        all.insert(all.end(), out.begin(), out.end());
    }
    for (size_t i = 0; i < all.size() / 2; ++i) ASSERT_FLOAT_EQ(all[2 * i], RampAt(n, static_cast<double>(i % n))) << i;
    // Windows in order, and round the loop to the start.
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[0], std::make_pair(size_t{0}, StreamedSamples::kWindowFrames));
    EXPECT_EQ(calls[1].first, StreamedSamples::kWindowFrames);
    bool round = false;
    // Begins at 1 because the very first request also starts at frame 0 and would prove nothing
    // about the loop.
    for (size_t i = 1; i < calls.size(); ++i) round |= calls[i].first == 0;
    EXPECT_TRUE(round) << "the loop comes back to frame 0";

    s.mute = true;
    RenderFrames(mixer, 735);  // fades out
    // Counted only after the fade block, because the fade to silence still needs samples and may
    // ask for a window.
    const size_t before = calls.size();
    for (int block = 0; block < 10; ++block) RenderFrames(mixer, 735);
    EXPECT_EQ(calls.size(), before) << "a muted stream makes nothing";
    const uint64_t at = s.timeSamples();
    // 20 blocks before, one for the fade and 10 muted make 31, or 22785 frames. After two rounds
    // of the loop that is position 2785, where the next request has to begin.
    EXPECT_EQ(at, (31u * 735u) % n);
    s.mute = false;
    auto out = RenderFrames(mixer, 735);
    ASSERT_GT(calls.size(), before);
    EXPECT_EQ(calls[before].first, at) << "asked again where it stands";
    // Measured on the block's last frame, when the fade back in is over; earlier frames are still
    // below the clip's level.
    EXPECT_FLOAT_EQ(out[2 * 734], RampAt(n, static_cast<double>(at + 734)));
}

// The same stream read by two sources at different places still gives each
// its own frames (the window moves; nothing is mixed up).
TEST_F(MixerTest, TwoSourcesOnOneStreamEachHearTheirOwnPlace) {
    constexpr size_t n = 50000;
    std::vector<std::pair<size_t, size_t>> calls;
    auto clip = StreamedRamp(n, &calls);
    auto& a = Source(clip);
    auto& b = Source(clip);
    a.Play();
    b.Play();
    // Set after Play(), since Play() always goes back to the beginning.
    b.SetTimeSamples(20000);
    // The different volumes tell the two sources apart: the first output frame should be 0 + 0.5 *
    // 0.2 = 0.1, while swapped positions would give 0.2.
    b.volume = 0.5f;
    auto out = RenderFrames(mixer, 100);
    for (size_t i = 0; i < 100; ++i)
        ASSERT_NEAR(out[2 * i], RampAt(n, static_cast<double>(i)) + 0.5f * RampAt(n, 20000.0 + static_cast<double>(i)), 1e-6) << i;
}
