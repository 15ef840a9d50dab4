#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "Assets/Music.h"
#include "Assets/SoundEffects.h"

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
// signal takes anyway just around it; an unfolded tail shows as a jump.
float SeamJump(const AudioClip& c, int channel, float& localMax) {
    const size_t n = c.frames();
    auto at = [&](size_t frame) { return c.samples[frame * 2 + static_cast<size_t>(channel)]; };
    localMax = 0.0f;
    for (size_t i = 1; i < 48; ++i) {
        localMax = std::max(localMax, std::abs(at(i) - at(i - 1)));
        localMax = std::max(localMax, std::abs(at(n - i) - at(n - i - 1)));
    }
    return std::abs(at(0) - at(n - 1));
}

TEST_F(ClipsTest, MusicHasTheThemeFirstAndLongLevelTracks) {
    ASSERT_GE(music_->size(), 4u);
    EXPECT_EQ(music_->front().name, "StartTheme");
    std::set<std::string> names;
    for (size_t i = 0; i < music_->size(); ++i) {
        const AudioClip& track = (*music_)[i];
        names.insert(track.name);
        if (i > 0) {
            EXPECT_GE(track.lengthSeconds(), 30.0) << track.name;
        }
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

TEST_F(ClipsTest, LoopingClipsFlowFromTheirEndIntoTheirStart) {
    std::vector<const AudioClip*> loops;
    for (const AudioClip& c : *music_) loops.push_back(&c);
    loops.push_back(Sound("VirusHit"));
    for (const AudioClip* c : loops) {
        ASSERT_NE(c, nullptr);
        for (int ch = 0; ch < 2; ++ch) {
            float local = 0.0f;
            const float jump = SeamJump(*c, ch, local);
            EXPECT_LE(jump, std::max(0.01f, 2.0f * local)) << c->name << " channel " << ch;
        }
    }
}

TEST_F(ClipsTest, InterfaceAndMoveSoundsAreShortEffectsAreDistinct) {
    struct Case { const char* name; double maxSeconds; };
    for (const Case& c : {Case{"ButtonClick", 0.25}, Case{"OptionsClick", 0.3}, Case{"PillMove", 0.12}, Case{"PillTurn", 0.25},
                          Case{"PillDown", 0.3}, Case{"PillGoDown", 0.3}, Case{"NoMoreViruses", 2.5}}) {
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
    const struct {
        const std::vector<AudioClip>& lengths;
        const std::vector<AudioClip>& rendered;
    } lists[] = {{music, *music_}, {sounds, *sounds_}};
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

TEST_F(ClipsTest, OneTrackRendersAloneAsInTheWholeSet) {
    const std::vector<float> theme = Assets::RenderMusicSamples(0);
    EXPECT_EQ(theme, music_->front().samples);
    EXPECT_TRUE(Assets::RenderMusicSamples(music_->size()).empty());
}

}  // namespace
