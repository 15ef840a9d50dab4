// The in-level settings panel: pausing, the switches, the sliders and the
// volumes they store, and the audio set-up when the level loads.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ScreenFixture.h"
#include "Scenes/AudioSetup.h"
#include "Scripts/persistence/PreferenceKeys.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"

namespace {

// Looks the slider up through the UI script's own reference, so a test moves the very control the
// panel is wired to. The component pointer is dereferenced unchecked: the level's set-up must have
// filled in the reference.
engine::ui::Slider& MusicSlider(ScreenLevel& lv) { return *lv.ui()._musicVolSlider->GetComponent<engine::ui::Slider>(); }
engine::ui::Slider& SoundSlider(ScreenLevel& lv) { return *lv.ui()._SoundsVolSlider->GetComponent<engine::ui::Slider>(); }
engine::ui::Toggle& MusicToggle(ScreenLevel& lv) { return *lv.ui()._musicEnabler->GetComponent<engine::ui::Toggle>(); }
// Returns the sprite by value, so a result can be compared after the image has been swapped.
std::string ImageOf(const engine::ObjectRef& o) { return o->GetComponent<engine::ui::Image>()->sprite; }

// Joins the folder and the file name with no separator between them, so this names the store's
// file only while the data folder's text already ends as the store expects.
std::string PrefsPath(const ScreenLevel& lv) {
    return lv.resources->dataFolder + std::string(engine::Preferences::kFileName);
}

}  // namespace

TEST(SettingsPanel, OpeningPausesTheGameAndTheEffectsAndClosingResumesThem) {
    ScreenLevel lv;
    lv.Run(1);
    // Started before the panel opens, so that there is a running effect for the pause to catch.
    lv.audio().PlaySound("PillsDestroy");
    lv.ui().ShowSettingsUI();
    EXPECT_EQ(lv.engine->timeScale(), 0.0f);
    EXPECT_TRUE(lv.ui().SettingsUI->activeSelf());
    EXPECT_FALSE(lv.ui().ControlsUI->activeSelf());
    EXPECT_FALSE(lv.Playing("PillsDestroy"));
    // It is enough that one track plays: the test does not depend on which one the level picked.
    bool musicGoesOn = false;
    for (const Sound& m : lv.audio()._music) musicGoesOn = musicGoesOn || m._source->isPlaying();
    EXPECT_TRUE(musicGoesOn);
    // Thirty frames pass with the panel open. The effect playing again after the close shows that
    // it was held and resumed, not stopped.
    lv.Run(30);
    lv.ui().CloseSettingsUI();
    EXPECT_EQ(lv.engine->timeScale(), 1.0f);
    EXPECT_FALSE(lv.ui().SettingsUI->activeSelf());
    EXPECT_TRUE(lv.ui().ControlsUI->activeSelf());
    EXPECT_TRUE(lv.Playing("PillsDestroy"));
}

// Leaving the window (focus lost, minimized, hidden) pauses the level with
// no click; coming back leaves it paused until the player closes the panel.
TEST(SettingsPanel, LeavingTheWindowPausesTheLevelAndComingBackDoesNotResumeIt) {
    struct Case {
        const char* name;
        bool backBeforeTheFrame;  // away and back between two frames (a browser tab)
    };
    for (const Case c : {Case{"away", false}, Case{"away and back at once", true}}) {
        SCOPED_TRACE(c.name);
        ScreenLevel lv;
        lv.Run(30);
        ASSERT_EQ(lv.engine->timeScale(), 1.0f);
        lv.engine->SetFocused(false);
        // Focus is lost and regained before a frame runs, so at the next frame the window is
        // focused again. The level still has to pause, which means the loss itself must be
        // remembered; looking at the current focus once a frame would miss it.
        if (c.backBeforeTheFrame) lv.engine->SetFocused(true);
        lv.Run(1);
        EXPECT_EQ(lv.engine->timeScale(), 0.0f);
        EXPECT_TRUE(lv.ui().SettingsUI->activeSelf());
        EXPECT_FALSE(lv.ui().ControlsUI->activeSelf());
        EXPECT_FALSE(lv.Playing("ButtonClick")) << "nobody pressed anything";
        lv.engine->SetFocused(true);
        lv.Run(60);
        EXPECT_EQ(lv.engine->timeScale(), 0.0f);
        EXPECT_TRUE(lv.ui().SettingsUI->activeSelf());
        lv.ui().CloseSettingsUI();
        // A loss that was still pending after the close would open the panel again within these
        // frames and set the time scale back to 0.
        lv.Run(60);
        EXPECT_EQ(lv.engine->timeScale(), 1.0f) << "one loss, one pause";
    }
}

TEST(SettingsPanel, LeavingTheWindowOverAPauseOrADialogChangesNothing) {
    {
        SCOPED_TRACE("already paused: the panel stays, and coming back does not close it");
        ScreenLevel lv;
        lv.Run(30);
        lv.ui().ShowSettingsUI();
        lv.engine->SetFocused(false);
        lv.Run(10);
        lv.engine->SetFocused(true);
        lv.Run(10);
        EXPECT_TRUE(lv.ui().SettingsUI->activeSelf());
        lv.ui().CloseSettingsUI();
        lv.Run(10);
        EXPECT_EQ(lv.engine->timeScale(), 1.0f);
    }
    {
        SCOPED_TRACE("a level-end dialog: no panel over it");
        ScreenLevel lv;
        lv.Run(30);
        // The dialog is opened directly here, so the test stops the time itself to get the state
        // of a finished level.
        lv.engine->SetTimeScale(0);
        lv.ui().ShowLevelFailedUI();
        lv.engine->SetFocused(false);
        lv.Run(10);
        EXPECT_FALSE(lv.ui().SettingsUI->activeSelf());
    }
}

TEST(SettingsPanel, AWindowLeftBehindTheCurtainPausesOnlyIfThePlayerIsStillAway) {
    for (const bool stillAway : {true, false}) {
        SCOPED_TRACE(stillAway ? "still away when the curtain opens" : "back before it opens");
        ScreenLevel lv(ScreenOptions().Covered());
        lv.Run(1);
        // Guards the case itself: without a curtain at the start, the wait below would have
        // nothing to wait for.
        ASSERT_TRUE(lv.engine->FindWithTag("Curtains"));
        lv.engine->SetFocused(false);
        lv.Run(5);
        if (!stillAway) lv.engine->SetFocused(true);
        // Waits at most 300 frames for the curtain object to be gone. In the first case the focus
        // is still lost at that moment, in the second it came back earlier.
        ASSERT_GT(lv.RunUntil([&] { return !lv.engine->FindWithTag("Curtains"); }, 60 * 5), 0);
        // The pause may come only after the curtain has gone, so a couple of frames are left for
        // it before the checks.
        lv.Run(2);
        EXPECT_EQ(lv.ui().SettingsUI->activeSelf(), stillAway);
        EXPECT_EQ(lv.engine->timeScale(), stillAway ? 0.0f : 1.0f);
    }
}

TEST(SettingsPanel, VolumesAreStoredOnlyAfterASliderMovedButTheStoreIsWrittenOnEveryClose) {
    ScreenLevel lv;
    lv.Run(1);
    auto& prefs = *lv.resources->preferences;
    lv.ui().ShowSettingsUI();
    // Removes the file while the panel is open, so its existence afterwards can only come from the
    // close. The missing volume keys then show that the write happened without storing any volume.
    lv.resources->files->Delete(PrefsPath(lv));
    lv.ui().CloseSettingsUI();
    EXPECT_TRUE(lv.resources->files->Exists(PrefsPath(lv)));
    EXPECT_FALSE(prefs.HasKey(PreferenceKeys::kMusicVolume));
    EXPECT_FALSE(prefs.HasKey(PreferenceKeys::kSoundVolume));

    lv.ui().ShowSettingsUI();
    // The mixer follows the slider at once, as 20 * log10(0.5) = -6.02 dB, while the preference
    // has to wait for the close.
    MusicSlider(lv).SetValue(0.5f);  // as the player's drag does
    EXPECT_NEAR(lv.MixerLevel("MusicVol"), -6.02f, 0.01f);
    EXPECT_FALSE(prefs.HasKey(PreferenceKeys::kMusicVolume));
    lv.ui().CloseSettingsUI();
    EXPECT_FLOAT_EQ(prefs.GetFloat(PreferenceKeys::kMusicVolume), 0.5f);
    // Only the music slider moved, yet the sound volume is stored with it, at its untouched value
    // of 1.
    EXPECT_FLOAT_EQ(prefs.GetFloat(PreferenceKeys::kSoundVolume), 1.0f);
    // The flag is cleared by storing, so a later close with no new movement has no volume to
    // store.
    EXPECT_FALSE(lv.ui()._settingsChanged);

    // Moved with the panel already closed, so no close can store it and only BackToMenu is left to
    // do so. The level is 20 * log10(0.1) = -20 dB.
    SoundSlider(lv).SetValue(0.1f);
    EXPECT_NEAR(lv.MixerLevel("SoundsVol"), -20.0f, 0.01f);
    lv.ui().BackToMenu();  // leaving for the menu stores a change too
    EXPECT_FLOAT_EQ(prefs.GetFloat(PreferenceKeys::kSoundVolume), 0.1f);
}

TEST(SettingsPanel, TheSwitchesSilenceAndRestoreAndSwapTheirImage) {
    ScreenLevel lv;
    lv.Run(1);
    MusicToggle(lv).SetIsOn(false);
    EXPECT_FALSE(lv.audio()._isMusicOn);
    EXPECT_EQ(ImageOf(lv.ui()._musicEnabler), lv.ui()._musicSoundsOffSprite);
    EXPECT_TRUE(lv.Playing("OptionsClick"));
    // Switching off during play leaves the slider at 1, unlike a level that loads with the music
    // already off, where the slider starts at the silent end.
    EXPECT_NEAR(MusicSlider(lv).value(), 1.0f, 1e-6f);  // the slider stays where it was
    MusicToggle(lv).SetIsOn(true);
    EXPECT_TRUE(lv.audio()._isMusicOn);
    EXPECT_EQ(ImageOf(lv.ui()._musicEnabler), lv.ui()._musicSoundsOnSprite);
    lv.ui()._soundsEnabler->GetComponent<engine::ui::Toggle>()->SetIsOn(false);
    EXPECT_FALSE(lv.audio()._isSoundsOn);
    EXPECT_EQ(ImageOf(lv.ui()._soundsEnabler), lv.ui()._musicSoundsOffSprite);
}

TEST(SettingsPanel, TheLevelLoadSetsControlsAndLevelsFromTheSwitchesAndStoredVolumes) {
    struct Case {
        const char* name;
        bool musicOn;
        float stored;  // NaN: nothing stored
        float slider;
        float db;
    };
    // NaN marks "nothing stored" and is filtered out before the preferences are touched, so the
    // row for a value that is no usable number has to use infinity instead.
    const float none = std::numeric_limits<float>::quiet_NaN();
    // Expected levels are 20 * log10(slider): 0.25 gives -12.04 dB and 0.0001 gives -80 dB. The
    // slider never reaches 0, whose logarithm has no finite value. A stored 7 ends at 1 and a
    // stored -2 at 0.0001, and with the music off the stored 0.25 is passed over for the silent
    // end.
    const Case cases[] = {
        {"default", true, none, 1.0f, 0.0f},
        {"stored quarter", true, 0.25f, 0.25f, -12.04f},
        {"music off", false, 0.25f, 0.0001f, -80.0f},
        {"stored too loud", true, 7.0f, 1.0f, 0.0f},
        {"stored below the range", true, -2.0f, 0.0001f, -80.0f},
        {"stored not a number", true, std::numeric_limits<float>::infinity(), 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        ScreenOptions o;
        // Order matters in here: the volume is stored before the audio manager is created, and
        // OffMusic needs the instance that this creation provides. Capturing the case by reference
        // is fine, since the level is built and dropped within the same pass of the loop.
        o.before = [&c](engine::Engine& e, Scenes::GameResources& r) {
            if (!std::isnan(c.stored)) r.preferences->SetFloat(PreferenceKeys::kMusicVolume, c.stored);
            Scenes::CreateAudioManager(e, r);  // the app's sound player, already there
            if (!c.musicOn) AudioManager::_instance->OffMusic();
        };
        ScreenLevel lv(o);
        lv.Run(1);
        EXPECT_NEAR(MusicSlider(lv).value(), c.slider, 1e-6f) << c.name;
        EXPECT_NEAR(lv.MixerLevel("MusicVol"), c.db, 0.01f) << c.name;
        EXPECT_EQ(MusicToggle(lv).isOn(), c.musicOn) << c.name;
        EXPECT_EQ(ImageOf(lv.ui()._musicEnabler), c.musicOn ? lv.ui()._musicSoundsOnSprite : lv.ui()._musicSoundsOffSprite);
        // The set-up is not the player's doing: no click, nothing to store.
        EXPECT_FALSE(lv.ui()._settingsChanged) << c.name;
        EXPECT_FALSE(lv.Playing("OptionsClick")) << c.name;
    }
}

// The switches are kept: a level of a launch whose music was switched off
// starts with it off, and switching it on there stores that and brings the
// stored volume back (a slider left at its silent place would keep it mute).
TEST(SettingsPanel, AStoredSwitchIsReadAtLaunchAndTurningItOnBringsTheVolumeBack) {
    ScreenOptions o;
    // Borrowed from the level's resources inside the callback and not owned here. The null check
    // below also proves that the callback ran.
    engine::Preferences* store = nullptr;
    o.before = [&store](engine::Engine& e, Scenes::GameResources& r) {
        // Both values go in before the audio manager is created, because the switch is read at
        // launch.
        r.preferences->SetInt(PreferenceKeys::kMusicOn, 0);
        r.preferences->SetFloat(PreferenceKeys::kMusicVolume, 0.25f);
        store = r.preferences.get();
        Scenes::CreateAudioManager(e, r);
    };
    ScreenLevel lv(o);
    lv.Run(1);
    ASSERT_NE(store, nullptr);
    EXPECT_FALSE(lv.audio()._isMusicOn);
    EXPECT_FALSE(MusicToggle(lv).isOn());
    // With the music off the slider sits at the silent end, although 0.25 is stored. That is why
    // switching on has to move it back.
    EXPECT_NEAR(MusicSlider(lv).value(), InGameUIManager::kSilentVolume, 1e-6f);
    MusicToggle(lv).SetIsOn(true);
    EXPECT_TRUE(lv.audio()._isMusicOn);
    // The default of -1 tells a missing key from a stored 0, so the check passes only if the
    // switch was really written.
    EXPECT_EQ(store->GetInt(PreferenceKeys::kMusicOn, -1), 1);
    EXPECT_NEAR(MusicSlider(lv).value(), 0.25f, 1e-6f);
    EXPECT_NEAR(lv.MixerLevel("MusicVol"), -12.04f, 0.01f);
    EXPECT_FALSE(lv.ui()._settingsChanged);  // the stored volume is what it was
    lv.ui()._soundsEnabler->GetComponent<engine::ui::Toggle>()->SetIsOn(false);
    EXPECT_EQ(store->GetInt(PreferenceKeys::kSoundOn, -1), 0);
}

TEST(SettingsPanel, ControlsOpenOverThePanelAndBackReturnsToItWithTheGameStillPaused) {
    ScreenLevel lv;
    lv.Run(1);
    lv.ui().ShowSettingsUI();
    lv.Run(1);
    // Goes through the button itself, so its wiring is tested along with the screen it opens.
    lv.Tap(lv.Find("Canvas/SettingsUI/Panel/ControlsButton"));
    engine::GameObject* controls = lv.Find("Canvas/ControlsUI");
    ASSERT_NE(controls, nullptr);
    EXPECT_TRUE(controls->activeSelf());
    EXPECT_FALSE(lv.ui().SettingsUI->activeSelf());
    // Escape is the screen's Back, not the pause key: the panel comes back and the game stays paused.
    const auto escape = [&lv] {
        lv.engine->input().SetKey(engine::Key::Escape, true);
        lv.Run(1);
        lv.engine->input().SetKey(engine::Key::Escape, false);
        lv.Run(1);
    };
    escape();
    EXPECT_FALSE(controls->activeSelf());
    EXPECT_TRUE(lv.ui().SettingsUI->activeSelf());
    EXPECT_EQ(lv.engine->timeScale(), 0.0f);
    // The same key now has the panel on top, so this press closes it and sets the time scale back
    // to 1.
    escape();  // and now Escape closes the panel as before
    EXPECT_FALSE(lv.ui().SettingsUI->activeSelf());
    EXPECT_EQ(lv.engine->timeScale(), 1.0f);
}
