// The sound player: the two lists, the frame check that keeps music going,
// the random track draw, the switches, the effect group and the levels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AudioTestKit.h"
#include "Scripts/audio/AudioManager.h"
#include "Scripts/persistence/PreferenceKeys.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Files.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/audio/NullAudioDevice.h"
#include "tests/support/TempFolder.h"

using namespace engine;
using namespace audiotest;

namespace {

// The order matters: tests reach entries by position, with _sounds[2] as PillMove and _sounds[8]
// as VirusHit, so a new name belongs at the end. The ten names also enter the source count that
// the creation test expects.
const std::vector<std::string> kEffects = {"ButtonClick", "OptionsClick", "PillMove",     "PillTurn",     "PillDown",
                                           "PillGoDown",  "PillsDestroy", "VirusDestroy", "VirusHit", "NoMoreViruses"};

class AudioManagerTest : public ::testing::Test {
protected:
    // One step is 735 output frames at 44100 Hz, the figure behind the position checks below.
    static constexpr float kDt = 1.0f / 60;

    // Declared before the engine and the device because members are destroyed in reverse order:
    // both the sources in the engine and the device's reference need a mixer that is still alive.
    AudioMixer mixer;
    Engine e;
    NullAudioDevice device{mixer};
    // This flag and the next are read through callbacks that Fill() installs, so a test flips one
    // and the manager sees the new answer at its next step without being told.
    bool startScreen = false;
    bool hitStopped = false;
    // A quarter of a second is 15 steps of kDt, short enough for tests to run past a track's end
    // in a few frames.
    double trackSeconds = 0.25;

    AudioManagerTest() { GameLayout(mixer); }

    // Theme plus `levelTracks` tracks (volumes 0.9, 0.8, ...), and the game's ten effects.
    void Fill(AudioManager& am, int levelTracks) {
        am.mixer = &mixer;
        // The theme sits at index 0, so level track i lands at _music[i] and the index
        // PlayingMusic() returns is also the track's number. The trailing nullptr is the source,
        // which creation fills in.
        am._music.push_back({"StartTheme", Seconds(1.0), 1.0f, 1.0f, false, nullptr});
        // Every level track gets a different volume (0.9, 0.8, 0.7 for three tracks), so a restore
        // that gave all of them one shared value would be caught.
        for (int i = 1; i <= levelTracks; ++i)
            am._music.push_back({"Track" + std::to_string(i), Seconds(trackSeconds), 1.0f - 0.1f * static_cast<float>(i),
                                 1.0f, false, nullptr});
        // VirusHit alone loops; the other effects end by themselves after half a second, which is
        // 30 steps.
        for (const std::string& name : kEffects)
            am._sounds.push_back({name, Seconds(0.5), 0.7f, 1.0f, name == "VirusHit", nullptr});
        am.startScreenExists = [this] { return startScreen; };
        am.hitAnimationsStopped = [this] { return hitStopped; };
    }

    // The batch closes as the function returns, after Fill() has run, so the caller receives a
    // manager whose sources already exist. Fields that creation reads must be set inside a batch
    // like this one, not on the returned reference.
    AudioManager& Make(int levelTracks) {
        Engine::Batch batch(e);  // the scene fills the fields before creation runs
        auto& am = e.CreateObject("AudioManager").AddComponent<AudioManager>();
        Fill(am, levelTracks);
        return am;
    }

    // One frame of the app: the engine's step, then audio time.
    void Frame() {
        // The step comes first, so the manager's check sees what the previous pump left behind. A
        // track that ends during Pump() is therefore replaced in the following Step(), and between
        // the two nothing may be playing.
        e.Step(kDt);
        device.Pump(kDt);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // Gives the index of the playing entry, or -1 for none. The scan goes on after a hit so that a
    // second playing entry fails the test. It dereferences each source, so it may be called only
    // after creation has run.
    static int PlayingMusic(const AudioManager& am) {
        int found = -1;
        for (size_t i = 0; i < am._music.size(); ++i) {
            if (!am._music[i]._source->isPlaying()) continue;
            EXPECT_EQ(found, -1) << "two music entries at once";
            found = static_cast<int>(i);
        }
        return found;
    }
    // An unknown name also gives false, so a misspelt name would pass an EXPECT_FALSE unnoticed.
    // Where names repeat, the first entry answers.
    static bool EffectPlaying(const AudioManager& am, const std::string& name) {
        for (const Sound& s : am._sounds)
            if (s._name == name) return s._source->isPlaying();
        return false;
    }
};

}  // namespace

TEST_F(AudioManagerTest, CreationRoutesEveryEntryIntoItsGroup) {
    auto& am = Make(3);
    EXPECT_EQ(AudioManager::_instance.get(), &am);
    for (const Sound& s : am._music) {
        ASSERT_NE(s._source, nullptr);
        // All sources live on the manager's own object, so destroying that object takes them
        // along; the scene test further down depends on this.
        EXPECT_EQ(&s._source->gameObject(), &am.gameObject());
        EXPECT_EQ(s._source->output()->name(), "Music");
        EXPECT_EQ(s._source->volume, s._volume);
        EXPECT_FALSE(s._source->isPlaying());
    }
    for (const Sound& s : am._sounds) {
        EXPECT_EQ(s._source->output()->name(), "Sounds");
        EXPECT_EQ(s._source->loop, s._loop);
    }
    ASSERT_NE(am._virusHitSound, nullptr);
    EXPECT_EQ(am._virusHitSound->_name, "VirusHit");
    // One theme, three level tracks and ten effects make 14 sources, all registered with the mixer
    // whether they play or not.
    EXPECT_EQ(mixer.sourceCount(), 14u);
}

// Two entries share the name with different volumes, so the pointer comparison shows which of them
// was kept.
TEST_F(AudioManagerTest, VirusHitIsTheLastEntryOfThatNameOrNone) {
    AudioManager* am = nullptr;
    {
        Engine::Batch batch(e);
        am = &e.CreateObject("AudioManager").AddComponent<AudioManager>();
        am->mixer = &mixer;
        am->_sounds = {{"VirusHit", Seconds(0.1), 1, 1, false, nullptr},
                       {"VirusHit", Seconds(0.1), 0.5f, 1, false, nullptr},
                       {"PillMove", Seconds(0.1), 1, 1, false, nullptr}};
    }
    // The kept pointer aims into the _sounds vector itself. Adding entries after creation could
    // move the vector's storage and leave the pointer dangling, so the list has to be complete
    // before the batch ends.
    EXPECT_EQ(am->_virusHitSound, &am->_sounds[1]);

    Engine other;
    {
        Engine::Batch batch(other);
        am = &other.CreateObject("AudioManager").AddComponent<AudioManager>();
        am->mixer = &mixer;
        am->_sounds = {{"PillMove", Seconds(0.1), 1, 1, false, nullptr}};
    }
    EXPECT_EQ(am->_virusHitSound, nullptr);
    // With the animations reported as over, each step takes the path that stops the hit sound,
    // here with a null entry. There is nothing to assert; getting through the steps is the test.
    am->hitAnimationsStopped = [] { return true; };
    other.Step(kDt);
    other.Step(kDt);  // the hit check with no entry to stop
}

TEST_F(AudioManagerTest, RandomDrawIsThePresentationStreamsAndNeverRepeats) {
    // Theme and four tracks: the draw gives 1 to 3, the step past a repeat can give 4.
    auto& am = Make(4);
    constexpr uint64_t seed = 20240611;
    e.presentationRandom().Seed(seed);
    // A second generator with the same seed replays the expected draws. This works only while each
    // start takes exactly one value from the presentation stream; one extra draw would shift all
    // later tracks and fail the loop.
    Random reference(seed);
    // The manager begins as if track 1 had just been played, so the first start of all can never
    // be track 1.
    int prev = 1;
    std::vector<int> seen(5, 0);
    for (int i = 0; i < 400; ++i) {
        am.PlayRandomMusic();
        int k = reference.Range(1, 4);
        // The upper bound of the range is exclusive, so the draw gives 1 to 3. With 3 playing and
        // 3 drawn, the step past the repeat gives 4, which is the one way track 4 is ever reached.
        if (k == prev) k = k < 4 ? k + 1 : 1;
        ASSERT_EQ(PlayingMusic(am), k) << "start " << i;
        ASSERT_NE(k, prev);
        ASSERT_EQ(am._prevMusicNumber, k);
        ++seen[static_cast<size_t>(k)];
        prev = k;
    }
    EXPECT_EQ(seen[0], 0) << "never the theme";
    for (int k = 1; k <= 4; ++k) EXPECT_GT(seen[static_cast<size_t>(k)], 0) << k;
}

// With two level tracks the draw is always 1. The remembered track starts at 1, so the first start
// steps to 2; then 1 differs from 2 and is taken as drawn, and the two alternate from there.
TEST_F(AudioManagerTest, RandomStartsWithFewTracks) {
    struct Case {
        int levelTracks;
        std::vector<int> starts;
    } cases[] = {
        {1, {1, 1, 1, 1}},  // a single track repeats
        {2, {2, 1, 2, 1}},  // the draw is always 1, and the first track of all is never 1
    };
    for (const Case& c : cases) {
        // A new engine and manager for each case, so that the remembered previous track begins at
        // its initial value again.
        Engine fresh;
        AudioManager* am = nullptr;
        {
            Engine::Batch batch(fresh);
            am = &fresh.CreateObject("AudioManager").AddComponent<AudioManager>();
            Fill(*am, c.levelTracks);
        }
        std::vector<int> starts;
        for (size_t i = 0; i < c.starts.size(); ++i) {
            am->PlayRandomMusic();
            starts.push_back(PlayingMusic(*am));
        }
        EXPECT_EQ(starts, c.starts) << c.levelTracks << " level tracks";
    }
}

TEST_F(AudioManagerTest, RandomWithOnlyTheThemeStopsMusicAndPlaysNothing) {
    auto& am = Make(0);
    am.PlayMusic("StartTheme");
    // The running theme has to stop even though there is no level track to take its place.
    am.PlayRandomMusic();
    EXPECT_EQ(PlayingMusic(am), -1);
    // With the list empty there is not even a theme to leave out of the draw. The call must return
    // without indexing into the list.
    am._music.clear();
    am.PlayRandomMusic();
}

TEST_F(AudioManagerTest, PlayMusicSwitchesByNameAndIgnoresUnknownNames) {
    auto& am = Make(3);
    am.PlayMusic("Track2");
    Frames(3);
    // Three frames put the track at about 2205 samples. Finding the same number after the unknown
    // name shows that the track was neither stopped nor restarted.
    const uint64_t at = am._music[2]._source->timeSamples();
    EXPECT_GT(at, 0u);
    am.PlayMusic("NoSuchTrack");
    EXPECT_EQ(PlayingMusic(am), 2);
    EXPECT_EQ(am._music[2]._source->timeSamples(), at) << "untouched";
    am.PlayMusic("StartTheme");
    EXPECT_EQ(PlayingMusic(am), 0);
    Frames(3);
    // Asking for the track that is already playing is not ignored: it starts over.
    am.PlayMusic("StartTheme");
    EXPECT_EQ(am._music[0]._source->timeSamples(), 0u) << "from the start";
    am.StopMusic();
    EXPECT_EQ(PlayingMusic(am), -1);
}

TEST_F(AudioManagerTest, FrameCheckKeepsMusicPlayingWithoutAGap) {
    auto& am = Make(4);
    startScreen = true;
    Frame();
    EXPECT_EQ(PlayingMusic(am), 0) << "the theme while the start screen exists";
    // The flag holds what the check found when the frame began, not what it then started, so it
    // turns true one frame after the theme does.
    EXPECT_FALSE(am._isMusicPlaying) << "nothing played before this frame's check";
    Frame();
    EXPECT_TRUE(am._isMusicPlaying);

    startScreen = false;
    // Without this stop the one-second theme would play on, since leaving the start screen does
    // not end it, and the loop below would see index 0 first.
    am.StopMusic();
    std::vector<int> tracks;
    for (int i = 0; i < 120; ++i) {  // two seconds of 0.25-second tracks
        // The steps of Frame() are written out so that the look at the music falls between them.
        // After Pump() a track may just have ended, and a legitimate gap would be reported.
        e.Step(kDt);
        const int now = PlayingMusic(am);
        ASSERT_GE(now, 1) << "a level track after every frame's check, frame " << i;
        // A change of index is enough to log a new start, because with four level tracks the draw
        // never repeats the track before it. Two seconds hold eight tracks of 15 frames; the check
        // for at least seven leaves room for the edges.
        if (tracks.empty() || tracks.back() != now) tracks.push_back(now);
        device.Pump(kDt);
    }
    EXPECT_GE(tracks.size(), 7u) << "each ended track is followed by another";
    for (size_t i = 1; i < tracks.size(); ++i) EXPECT_NE(tracks[i], tracks[i - 1]);

    startScreen = true;
    am.StopMusic();
    Frame();
    EXPECT_EQ(PlayingMusic(am), 0);
}

TEST_F(AudioManagerTest, MusicOffRunsOnSilentlyAndOnRestoresEachVolume) {
    auto& am = Make(3);
    Frame();
    const int first = PlayingMusic(am);
    ASSERT_GE(first, 1);
    am.OffMusic();
    EXPECT_FALSE(am._isMusicOn);
    EXPECT_EQ(PlayingMusic(am), first) << "nothing stops";
    for (const Sound& s : am._music) EXPECT_EQ(s._source->volume, 0.0f);
    // Twenty more frames make 21 in all, or 0.35 seconds: the first track is over and its
    // successor is still running, since that one would last until about frame 30.
    Frames(20);  // past the end of the 0.25-second track
    const int next = PlayingMusic(am);
    EXPECT_GE(next, 1);
    EXPECT_NE(next, first);
    EXPECT_EQ(am._music[static_cast<size_t>(next)]._source->volume, 0.0f) << "the next track starts silently";
    for (const Sound& s : am._sounds) EXPECT_EQ(s._source->volume, 0.7f) << "effects untouched";

    am.OnMusic();
    EXPECT_TRUE(am._isMusicOn);
    for (const Sound& s : am._music) EXPECT_EQ(s._source->volume, s._volume) << s._name;
}

// Switching effects off sets volumes and nothing else, so a sound can still be started and keeps
// its time; that is why the entry counts as playing while silent.
TEST_F(AudioManagerTest, SoundsOffPlaysEffectsAtZeroVolume) {
    auto& am = Make(1);
    am.OffSounds();
    EXPECT_FALSE(am._isSoundsOn);
    am.PlaySound("PillDown");
    EXPECT_TRUE(EffectPlaying(am, "PillDown"));
    for (const Sound& s : am._sounds) EXPECT_EQ(s._source->volume, 0.0f);
    for (const Sound& s : am._music) EXPECT_EQ(s._source->volume, s._volume);
    am.OnSounds();
    EXPECT_TRUE(am._isSoundsOn);
    for (const Sound& s : am._sounds) EXPECT_EQ(s._source->volume, 0.7f);
}

TEST_F(AudioManagerTest, PlaySoundByName) {
    auto& am = Make(1);
    // The theme is started first so that the checks on effects can also show that the music is
    // left alone.
    startScreen = true;
    Frame();
    am.PlaySound("NoSuchSound");
    for (const Sound& s : am._sounds) EXPECT_FALSE(s._source->isPlaying());
    EXPECT_EQ(PlayingMusic(am), 0) << "music goes on";

    am.PlaySound("PillMove");
    Frames(5);
    am.PlaySound("PillTurn");
    am.PlaySound("PillMove");
    EXPECT_EQ(am._sounds[2]._source->timeSamples(), 0u) << "cut off and started over";
    EXPECT_TRUE(EffectPlaying(am, "PillMove"));
    EXPECT_TRUE(EffectPlaying(am, "PillTurn")) << "other effects go on";
    // Forty frames are 0.67 seconds, longer than the half second PillMove needs after its restart.
    Frames(40);  // the 0.5-second effects end by themselves
    EXPECT_FALSE(EffectPlaying(am, "PillMove"));
}

TEST_F(AudioManagerTest, VirusHitStopsInTheFirstFrameAfterTheHitAnimationsEnd) {
    // Both loop settings are tried because a looping hit sound would never end by itself, while
    // one that does not loop must still be cut short.
    for (bool loop : {true, false}) {
        Engine fresh;
        AudioManager* am = nullptr;
        {
            Engine::Batch batch(fresh);
            am = &fresh.CreateObject("AudioManager").AddComponent<AudioManager>();
            Fill(*am, 2);
            // Five seconds outlast the ten frames below many times over, so even without looping
            // the sound cannot end by its own length; only the hit check can stop it. Set inside
            // the batch, before the source is created from the entry.
            am->_sounds[8]._clip = Seconds(5.0);
            am->_sounds[8]._loop = loop;
        }
        // The previous round leaves this flag true, which would silence the hit sound in the first
        // step of this one.
        hitStopped = false;
        am->PlaySound("VirusDestroy");
        am->PlaySound("VirusHit");
        for (int i = 0; i < 10; ++i) {
            // Frame() steps the fixture's engine, and this manager lives in another one, so the
            // two halves of a frame are written out here.
            fresh.Step(kDt);
            device.Pump(kDt);
        }
        EXPECT_TRUE(EffectPlaying(*am, "VirusHit")) << "while a counter is in its hit animation";
        hitStopped = true;
        fresh.Step(kDt);
        EXPECT_FALSE(EffectPlaying(*am, "VirusHit")) << "loop " << loop;
        EXPECT_TRUE(EffectPlaying(*am, "VirusDestroy")) << "only the hit sound stops";
    }
}

TEST_F(AudioManagerTest, VirusHitPlaysOnWithoutTheInLevelScreen) {
    auto& am = Make(1);
    // Clearing the callback stands for having no level screen to ask. The check must then leave
    // the looping sound alone instead of calling an empty function.
    am.hitAnimationsStopped = nullptr;
    am.PlaySound("VirusHit");
    Frames(10);
    EXPECT_TRUE(EffectPlaying(am, "VirusHit"));
}

TEST_F(AudioManagerTest, EffectsPauseContinueAndStopAsAGroup) {
    auto& am = Make(1);
    startScreen = true;
    Frame();
    am.PlaySound("PillMove");
    am.PlaySound("VirusHit");
    Frames(3);
    // The position before the pause. It must be unchanged after three more frames, which separates
    // a pause from a stop that rewinds.
    const uint64_t at = am._sounds[2]._source->timeSamples();
    am.PauseSounds();
    EXPECT_FALSE(EffectPlaying(am, "PillMove"));
    EXPECT_EQ(PlayingMusic(am), 0) << "music goes on while the panel is open";
    Frames(3);
    EXPECT_EQ(am._sounds[2]._source->timeSamples(), at);
    am.ContinuePlaySounds();
    EXPECT_TRUE(EffectPlaying(am, "PillMove"));
    EXPECT_TRUE(EffectPlaying(am, "VirusHit"));
    EXPECT_FALSE(EffectPlaying(am, "PillDown")) << "one that was not paused stays stopped";
    am.StopSounds();
    for (const Sound& s : am._sounds) EXPECT_FALSE(s._source->isPlaying());
    EXPECT_EQ(PlayingMusic(am), 0);
}

// The level is 20 * log10(slider): 0.5 gives -6.02 dB, 0.1 gives -20 and 0.0001 gives -80. For 0
// the logarithm is minus infinity, which ends up at the mixer's floor of -80.
TEST_F(AudioManagerTest, LevelsFromSliderValues) {
    auto& am = Make(1);
    struct Case {
        float slider;
        float db;
    } cases[] = {{1.0f, 0.0f}, {0.5f, -6.0206f}, {0.1f, -20.0f}, {0.0001f, -80.0f},
                 {0.0f, -80.0f}};  // 0 is outside the sliders' range; it reads as silence
    for (const Case& c : cases) {
        am.SetMusicLevel(c.slider);
        am.SetSFXLevel(c.slider);
        // 99 lies outside what the mixer can hold, so a read that left the variable alone could
        // not pass for a level.
        float music = 99, sounds = 99;
        ASSERT_TRUE(mixer.GetFloat("MusicVol", music));
        ASSERT_TRUE(mixer.GetFloat("SoundsVol", sounds));
        EXPECT_NEAR(music, c.db, 1e-3) << c.slider;
        EXPECT_NEAR(sounds, c.db, 1e-3) << c.slider;
    }
    am.SetMusicLevel(0.5f);
    am.SetMusicLevel(std::nanf(""));
    float music = 0;
    ASSERT_TRUE(mixer.GetFloat("MusicVol", music));
    EXPECT_NEAR(music, -6.0206f, 1e-3) << "a broken value changes nothing";
}

TEST_F(AudioManagerTest, WithoutAMixerEverythingIsSilentButSafe) {
    AudioManager* am = nullptr;
    {
        Engine::Batch batch(e);
        am = &e.CreateObject("AudioManager").AddComponent<AudioManager>();
        Fill(*am, 2);
        // Cleared inside the batch, before creation, so the sources are made without any output.
        // They do exist, or PlayingMusic() below would dereference null.
        am->mixer = nullptr;
    }
    am->PlaySound("PillMove");
    am->SetMusicLevel(0.5f);
    Frames(3);
    EXPECT_EQ(PlayingMusic(*am), -1);
}

namespace {
// Scenes as the game has them: each load of "StartScene" brings its own sound player.
class AudioScenesTest : public AudioManagerTest {
protected:
    AudioScenesTest() {
        e.RegisterScene("StartScene", [this](Engine& eng) {
            // Each load builds a complete second manager with its own list. The one already kept
            // stays the instance, and the new one has to remove itself together with its sources.
            Fill(eng.CreateObject("AudioManager").AddComponent<AudioManager>(), 3);
            startScreen = true;
        });
        e.RegisterScene("GameLevel", [this](Engine&) { startScreen = false; });
    }
};
}  // namespace

TEST_F(AudioScenesTest, ThemeAfterEachStartSceneLoadAndOneKeptManager) {
    e.LoadScene("StartScene");
    Frame();
    AudioManager* kept = AudioManager::_instance.get();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(PlayingMusic(*kept), 0) << "first scene: the frame check starts the theme";
    const size_t sources = mixer.sourceCount();

    e.LoadScene("GameLevel");
    Frame();
    EXPECT_EQ(PlayingMusic(*kept), 0) << "the theme plays on until a level starts a track";
    // Leaving the start scene does not stop the theme; starting a level track does. The frame
    // after it shows that the check then leaves the track alone.
    kept->PlayRandomMusic();
    const int track = PlayingMusic(*kept);
    EXPECT_GE(track, 1);
    Frame();
    EXPECT_EQ(PlayingMusic(*kept), track);

    e.LoadScene("StartScene");
    Frame();
    EXPECT_EQ(AudioManager::_instance.get(), kept);
    EXPECT_EQ(PlayingMusic(*kept), 0) << "back to the theme after the load";
    EXPECT_EQ(e.FindObjectsOfType<AudioManager>().size(), 1u) << "the newcomer destroyed itself";
    EXPECT_EQ(mixer.sourceCount(), sources) << "its sources went with it";
}

// Each step of a chain plays its clear sound a scale step higher, up to an
// octave; a plain PlaySound afterwards is back at the entry's own pitch.
TEST_F(AudioManagerTest, ChainSoundsClimbAScaleToTheOctave) {
    // Semitones become a ratio of 2 to the power of semitones / 12: step 3 is 4 semitones, about
    // 1.26, and step 8 is 12 semitones, exactly 2. Steps below 1 count as the first, steps above 8
    // as the last.
    struct Case {
        int step;
        float semitones;
    };
    for (const Case& c : {Case{-3, 0}, Case{0, 0}, Case{1, 0}, Case{2, 2}, Case{3, 4}, Case{4, 5}, Case{5, 7}, Case{8, 12},
                          Case{9, 12}, Case{100, 12}}) {
        EXPECT_FLOAT_EQ(AudioManager::ChainPitch(c.step), std::pow(2.0f, c.semitones / 12.0f)) << c.step;
    }
    // Covers steps 6 and 7 as well, which the table leaves out: each step must be strictly higher
    // than the one before.
    for (int step = 2; step <= 8; ++step) EXPECT_GT(AudioManager::ChainPitch(step), AudioManager::ChainPitch(step - 1));

    auto& am = Make(1);
    Frame();
    Sound* destroy = nullptr;
    for (Sound& s : am._sounds)
        if (s._name == "VirusDestroy") destroy = &s;
    ASSERT_NE(destroy, nullptr);
    destroy->_pitch = 0.5f;  // the entry's own pitch is the base of the climb
    am.PlayChainSound("VirusDestroy", 3);
    EXPECT_TRUE(EffectPlaying(am, "VirusDestroy"));
    EXPECT_FLOAT_EQ(destroy->_source->pitch, 0.5f * std::pow(2.0f, 4.0f / 12.0f));
    Frames(2);
    // Two frames at the entry's own pitch of 0.5 would advance 735 clip samples. At 0.5 * 1.26 =
    // 0.63 it is about 926.
    EXPECT_GT(destroy->_source->timeSamples(), 2u * 735u / 2u) << "plays faster than the entry's pitch";
    am.PlaySound("VirusDestroy");
    EXPECT_FLOAT_EQ(destroy->_source->pitch, 0.5f);
    am.PlayChainSound("NoSuchSound", 2);  // nothing, as for PlaySound
}

// The two switches live in the preference store: read when the manager is
// made, written at once by each switch. A store from before they were kept
// reads as on, and so does a value that is neither 0 nor 1.
TEST_F(AudioManagerTest, TheSwitchesAreKeptInTheStoreAndAnythingButZeroOrOneReadsOn) {
    const testsupport::TempFolder folder("audio");
    const std::string path = folder.File(std::string(Preferences::kFileName));
    Files files{SilentLogSink()};
    Preferences prefs(files, path, SilentLogSink());
    prefs.SetInt(PreferenceKeys::kMusicOn, 0);
    prefs.SetInt(PreferenceKeys::kSoundOn, 7);
    AudioManager* made = nullptr;
    {
        Engine::Batch batch(e);
        auto& am = e.CreateObject("AudioManager").AddComponent<AudioManager>();
        Fill(am, 1);
        am.preferences = &prefs;
        // The switches are read while no source exists yet, so creation has to apply them: music
        // sources must start out at volume 0, not at the entry's volume.
        am.LoadSwitches();  // before the sources exist, as a scene does it
        made = &am;
    }
    AudioManager& am = *made;
    EXPECT_FALSE(am._isMusicOn);
    EXPECT_TRUE(am._isSoundsOn);
    for (const Sound& s : am._music) EXPECT_EQ(s._source->volume, 0.0f) << s._name;
    for (const Sound& s : am._sounds) EXPECT_EQ(s._source->volume, s._volume) << s._name;

    am.SetMusicOn(true);
    am.SetSoundsOn(false);
    // A second store opened on the same path sees only what reached the disk, so this fails if a
    // switch merely changes memory. The default of -1 tells a missing key from a stored 0.
    const Preferences reread(files, path, SilentLogSink());  // what the next launch finds on disk
    EXPECT_EQ(reread.GetInt(PreferenceKeys::kMusicOn, -1), 1);
    EXPECT_EQ(reread.GetInt(PreferenceKeys::kSoundOn, -1), 0);
}
