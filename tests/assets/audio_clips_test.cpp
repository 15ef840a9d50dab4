#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "Assets/Music.h"
#include "Assets/SoundEffects.h"
#include "Assets/audio/Song.h"
#include "Assets/audio/Tracks.h"
#include "Spectrum.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/audio/AudioMixer.h"
#include "platform/engine/audio/AudioSource.h"
#include "platform/engine/audio/Loudness.h"

namespace {

using engine::AudioClip;

class ClipsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        music_ = new std::vector<AudioClip>(Assets::BuildMusic());
        sounds_ = new std::vector<AudioClip>(Assets::BuildSoundEffects());
    }
    static void TearDownTestSuite() {
        delete music_;
        delete sounds_;
    }
    static std::vector<const AudioClip*> All() {
        std::vector<const AudioClip*> all;
        for (const auto* list : {music_, sounds_})
            for (const AudioClip& c : *list) all.push_back(&c);
        return all;
    }
    static const AudioClip* Sound(const std::string& name) {
        for (const AudioClip& c : *sounds_)
            if (c.name == name) return &c;
        return nullptr;
    }
    static std::vector<AudioClip>* music_;
    static std::vector<AudioClip>* sounds_;
};
std::vector<AudioClip>* ClipsTest::music_ = nullptr;
std::vector<AudioClip>* ClipsTest::sounds_ = nullptr;

// The loop point (last frame to first) must be no bigger a step than the
// signal takes anyway just around it; a tail cut short shows as a jump.
float SeamJump(const std::vector<float>& around, int channel, float& localMax) {
    // `around`: the last 48 frames of a pass, then the first 48 of the next.
    auto at = [&](size_t frame) { return around[frame * 2 + static_cast<size_t>(channel)]; };
    localMax = 0.0f;
    for (size_t i = 1; i < 96; ++i)
        if (i != 48) localMax = std::max(localMax, std::abs(at(i) - at(i - 1)));
    return std::abs(at(48) - at(47));
}

TEST_F(ClipsTest, MusicHasTheThemeFirstAndLongLevelTracks) {
    ASSERT_GE(music_->size(), 4u);
    EXPECT_EQ(music_->front().name, "StartTheme");
    const std::vector<AudioClip> clips = Assets::MusicLengths();
    ASSERT_EQ(clips.size(), music_->size());
    std::set<std::string> names;
    for (size_t i = 0; i < music_->size(); ++i) {
        const AudioClip& piece = (*music_)[i];
        names.insert(piece.name);
        if (i > 0) {
            // One play of a level track lasts at least 30 s; its whole piece,
            // heard over its plays, at least a minute before it comes round.
            EXPECT_GE(clips[i].lengthSeconds(), 30.0) << piece.name;
            EXPECT_GE(piece.lengthSeconds(), 60.0) << piece.name;
        }
        EXPECT_EQ(piece.frames() % clips[i].frames(), 0u) << piece.name << ": a whole number of plays";
    }
    EXPECT_EQ(names.size(), music_->size()) << "track names must be unique";
}

TEST_F(ClipsTest, EveryEffectTheGameNamesExistsOnce) {
    const std::set<std::string> expected = {"ButtonClick", "OptionsClick", "PillMove",     "PillTurn",  "PillDown",
                                            "PillGoDown",  "PillsDestroy", "VirusDestroy", "VirusHit", "NoMoreViruses"};
    std::multiset<std::string> names;
    for (const AudioClip& c : *sounds_) names.insert(c.name);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), expected);
    EXPECT_EQ(names.size(), expected.size());
}

TEST_F(ClipsTest, EveryClipIsAudibleStereoAndNeverClips) {
    for (const AudioClip* c : All()) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(c->sampleRate, 44100);
        ASSERT_EQ(c->channels, 2);
        ASSERT_EQ(c->samples.size() % 2, 0u);
        ASSERT_GT(c->frames(), 1000u);
        double energy = 0, sum = 0;
        float peak = 0;
        for (float s : c->samples) {
            ASSERT_TRUE(std::isfinite(s));
            peak = std::max(peak, std::abs(s));
            energy += static_cast<double>(s) * s;
            sum += s;
        }
        const double rms = std::sqrt(energy / static_cast<double>(c->samples.size()));
        EXPECT_LT(peak, 0.9f);
        EXPECT_GT(peak, 0.2f);
        EXPECT_GT(rms, 0.02) << "too quiet to hear over the music";
        EXPECT_LT(std::abs(sum / static_cast<double>(c->samples.size())), 0.01) << "DC offset";
    }
}

TEST_F(ClipsTest, TracksPlayedOnFlowFromTheirEndIntoTheirStart) {
    std::vector<AudioClip> streams = Assets::StreamMusic();
    for (size_t t = 0; t < streams.size(); ++t) {
        const AudioClip& track = streams[t];
        const size_t n = track.frames(), plays = (*music_)[t].frames() / n;
        std::vector<float> around;
        // Every play to its end, as a source plays them; then the start again.
        for (size_t play = 0; play < plays; ++play) {
            for (size_t i = 0; i < n; ++i) {
                const float* f = track.stream->Frame(i);
                if (play + 1 == plays && i + 48 >= n) around.insert(around.end(), f, f + 2);
            }
        }
        for (size_t i = 0; i < 48; ++i) {
            const float* f = track.stream->Frame(i);
            around.insert(around.end(), f, f + 2);
        }
        for (int ch = 0; ch < 2; ++ch) {
            float local = 0.0f;
            const float jump = SeamJump(around, ch, local);
            EXPECT_LE(jump, std::max(0.01f, 2.0f * local)) << track.name << " channel " << ch;
        }
    }
}

TEST_F(ClipsTest, InterfaceAndMoveSoundsAreShortEffectsAreDistinct) {
    struct Case { const char* name; double maxSeconds; };
    for (const Case& c : {Case{"ButtonClick", 0.25}, Case{"OptionsClick", 0.3}, Case{"PillMove", 0.04}, Case{"PillTurn", 0.25},
                          Case{"PillDown", 0.3}, Case{"PillGoDown", 0.3}, Case{"VirusHit", 0.5}, Case{"NoMoreViruses", 2.5}}) {
        ASSERT_NE(Sound(c.name), nullptr) << c.name;
        EXPECT_LE(Sound(c.name)->lengthSeconds(), c.maxSeconds) << c.name;
    }
    for (size_t a = 0; a < sounds_->size(); ++a)
        for (size_t b = a + 1; b < sounds_->size(); ++b)
            EXPECT_NE((*sounds_)[a].samples, (*sounds_)[b].samples) << (*sounds_)[a].name << " and " << (*sounds_)[b].name;
}

}  // namespace

namespace {

// A run that plays nothing keeps only lengths; a track must end at the same
// frame as the rendered one, or the music choice (and the state) would differ.
TEST_F(ClipsTest, LengthsWithoutSamplesMatchTheRenderedClips) {
    const std::vector<AudioClip> music = Assets::MusicLengths();
    const std::vector<AudioClip> sounds = Assets::SoundEffectLengths();
    const std::vector<AudioClip> streams = Assets::StreamMusic();  // what the window plays
    const struct {
        const std::vector<AudioClip>& lengths;
        const std::vector<AudioClip>& rendered;
    } lists[] = {{music, streams}, {sounds, *sounds_}};
    for (const auto& list : lists) {
        ASSERT_EQ(list.lengths.size(), list.rendered.size());
        for (size_t i = 0; i < list.lengths.size(); ++i) {
            const AudioClip& a = list.lengths[i];
            const AudioClip& b = list.rendered[i];
            SCOPED_TRACE(b.name);
            EXPECT_EQ(a.name, b.name);
            EXPECT_EQ(a.frames(), b.frames());
            EXPECT_EQ(a.sampleRate, b.sampleRate);
            EXPECT_EQ(a.channels, b.channels);
            EXPECT_TRUE(a.samples.empty());
            EXPECT_EQ(a.sampleData(), nullptr);
        }
    }
}

// What the window plays: the stream, read a frame at a time, makes exactly
// the whole render, and keeps only a small window of samples.
TEST_F(ClipsTest, StreamedTracksPlayTheWholeRenderFromASmallWindow) {
    const std::vector<AudioClip> streams = Assets::StreamMusic();
    ASSERT_EQ(streams.size(), music_->size());
    for (size_t t = 0; t < streams.size(); ++t) {
        const AudioClip& s = streams[t];
        SCOPED_TRACE(s.name);
        ASSERT_NE(s.stream, nullptr);
        EXPECT_TRUE(s.samples.empty());
        EXPECT_LE(s.stream->bytes(), 64u * 1024u);
        const std::vector<float>& whole = (*music_)[t].samples;
        // Play after play, each going on where the last ended.
        const size_t n = s.frames(), plays = (*music_)[t].frames() / n;
        for (size_t play = 0; play < plays; ++play) {
            for (size_t i = 0; i < n; ++i) {
                const float* f = s.stream->Frame(i);
                ASSERT_EQ(f[0], whole[2 * (play * n + i)]) << play << " " << i;
                ASSERT_EQ(f[1], whole[2 * (play * n + i) + 1]) << play << " " << i;
            }
        }
    }
}

// A jump (a source moved, or a muted track heard again) starts the notes that
// sound there part way in: the sound picks up as it would have been, save the
// echo, which builds up again.
TEST_F(ClipsTest, AStreamThatJumpsPicksUpTheNotesSoundingThere) {
    std::vector<AudioClip> streams = Assets::StreamMusic();
    for (size_t t = 0; t < streams.size(); ++t) {
        SCOPED_TRACE(streams[t].name);
        const std::vector<float>& whole = (*music_)[t].samples;
        const size_t at = streams[t].frames() / 2 + 12345, span = 44100;
        double difference = 0, energy = 0;
        for (size_t i = at; i < at + span; ++i) {
            const float* f = streams[t].stream->Frame(i);
            for (int c = 0; c < 2; ++c) {
                const double d = f[c] - whole[2 * i + static_cast<size_t>(c)];
                difference += d * d;
                energy += static_cast<double>(whole[2 * i + static_cast<size_t>(c)]) * whole[2 * i + static_cast<size_t>(c)];
            }
        }
        EXPECT_LT(difference / energy, 0.1);
    }
}

// The menu's piece is one play, which the stream keeps once made and reads
// back after: round after round it must sound as if synthesized every time
// (to the kept samples' step), the first play exactly so, and a jump into a
// kept play must land on the same sound. A play cut short by a jump is never
// read back: the stream goes on synthesizing.
TEST(KeptPlay, TheMenuTrackGoesRoundAsIfSynthesizedEachTime) {
    const Assets::audio::Song song = Assets::audio::AllSongs().front();
    ASSERT_EQ(song.plays, 1);
    constexpr size_t kPlays = 3;
    const AudioClip live = Assets::audio::RenderSong(song, kPlays);
    const size_t n = Assets::audio::SongFrames(song);
    ASSERT_EQ(live.frames(), kPlays * n);
    const float step = 1.0f / 16384.0f;  // the kept samples' resolution
    struct Case {
        const char* what;
        size_t jumpAt;  // a jump in the first play to this frame (0: none), after 1000 frames
        float firstPlayTolerance;
    };
    const Case cases[] = {
        {"played straight through", 0, 0.0f},
        {"moved in its first play, never kept", n / 3, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AudioClip stream = Assets::audio::StreamSong(song);
        size_t from = 0;
        if (c.jumpAt > 0) {
            for (size_t i = 0; i < 1000; ++i) stream.stream->Frame(i);
            from = c.jumpAt;
        }
        for (size_t play = 0; play < kPlays; ++play) {
            float worst = 0;
            for (size_t i = play == 0 ? from : 0; i < n; ++i) {
                const float* f = stream.stream->Frame(i);
                for (size_t ch = 0; ch < 2; ++ch) worst = std::max(worst, std::abs(f[ch] - live.samples[2 * (play * n + i) + ch]));
            }
            if (play == 0 && c.firstPlayTolerance >= 0) {
                EXPECT_LE(worst, c.firstPlayTolerance) << "play " << play;
            } else if (play > 0) {
                // After a jump the first play's end lacks the echo from before it: a trace only.
                EXPECT_LE(worst, c.jumpAt > 0 ? 1e-4f : step) << "play " << play;
            }
        }
        // Back to the middle of the play, as a source moved there would read it.
        float worst = 0;
        for (size_t i = n / 2; i < n / 2 + 44100; ++i) {
            const float* f = stream.stream->Frame(i);
            for (size_t ch = 0; ch < 2; ++ch) worst = std::max(worst, std::abs(f[ch] - live.samples[2 * ((kPlays - 1) * n + i) + ch]));
        }
        if (c.jumpAt == 0) {
            EXPECT_LE(worst, step) << "a jump into the kept play";
        }
    }
}

// The tracks as heard: loud enough and no louder than each other (integrated
// loudness), peaks that leave room for the effects, nothing over the top of
// the band, and music that does not go round in circles.
TEST_F(ClipsTest, TracksSitAtOneLoudnessUnderTheCeiling) {
    for (const AudioClip& c : *music_) {
        SCOPED_TRACE(c.name);
        const double lufs = engine::IntegratedLoudness(c.samples.data(), c.frames(), 2, c.sampleRate);
        EXPECT_GE(lufs, -18.0);
        EXPECT_LE(lufs, -14.0);
        const double peakDb = 20 * std::log10(engine::TruePeak(c.samples.data(), c.frames(), 2));
        EXPECT_LE(peakDb, -1.0);
    }
}

TEST_F(ClipsTest, NothingSoundsAboveTwelveKilohertz) {
    for (const AudioClip* c : All()) {
        SCOPED_TRACE(c->name);
        EXPECT_LT(spectrum::ShareAbove(c->samples, 12000.0), 1e-4);  // 40 dB under the whole
    }
}

TEST_F(ClipsTest, LevelTracksDoNotRepeatThemselves) {
    // A phrase played again shows as a close match between the track and
    // itself shifted by the phrase (0.71 and 0.81 for tracks that went round
    // one four-bar phrase); through-composed sections stay well under.
    for (size_t i = 1; i < music_->size(); ++i) {
        const AudioClip& c = (*music_)[i];
        SCOPED_TRACE(c.name);
        EXPECT_LT(spectrum::MostAlikeShifted(c.samples, 1.0, 8.0), 0.65);
    }
}

TEST_F(ClipsTest, TheMoveTickIsTheSoftestEffectAndHasNoHiss) {
    auto peakOf = [](const AudioClip& c) {
        float p = 0;
        for (float v : c.samples) p = std::max(p, std::abs(v));
        return p;
    };
    const AudioClip* move = Sound("PillMove");
    ASSERT_NE(move, nullptr);
    for (const AudioClip& c : *sounds_)
        if (&c != move) {
            EXPECT_LT(peakOf(*move), peakOf(c)) << c.name;
        }
    EXPECT_LT(spectrum::ShareAbove(move->samples, 4000.0), 0.01);
}

// The worst pile-up the game can make: the loudest track at full volume and
// every effect at once, four times a second, through the game's mixer. With
// the limiter the true peak stays under -1 dBFS; without it, it would not.
TEST_F(ClipsTest, TheGameMixPeaksUnderMinusOneDbfsInThePileUp) {
    auto pileUp = [&](bool limited) {
        engine::AudioMixer mixer;
        if (limited) mixer.UseLimiter();
        engine::Engine e;
        std::vector<engine::AudioClip> streams = Assets::StreamMusic();
        auto& track = e.CreateObject("music").AddComponent<engine::AudioSource>();
        track.SetOutput(&mixer.AddGroup("Music"));
        track.SetClip(std::make_shared<const AudioClip>(std::move(streams.back())));
        track.Play();
        std::vector<engine::AudioSource*> effects;
        for (const AudioClip& c : *sounds_) {
            auto& s = e.CreateObject(c.name).AddComponent<engine::AudioSource>();
            s.SetOutput(&mixer.AddGroup("Sounds"));
            s.SetClip(std::make_shared<const AudioClip>(c));
            effects.push_back(&s);
        }
        std::vector<float> all, block(735 * 2);
        for (int frame = 0; frame < 60 * 3; ++frame) {
            if (frame % 15 == 0)
                for (engine::AudioSource* s : effects) s->Play();
            mixer.Render(block.data(), 735);
            all.insert(all.end(), block.begin(), block.end());
        }
        return 20 * std::log10(engine::TruePeak(all.data(), all.size() / 2, 2));
    };
    EXPECT_LE(pileUp(true), -1.0);
    EXPECT_GT(pileUp(false), -1.0) << "the pile-up no longer tests the limiter";
}

}  // namespace
