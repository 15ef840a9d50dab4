// The settings screen's music and sound controls and what they store.
#include "Scripts/persistence/PreferenceKeys.h"
#include "StartSceneFixture.h"

namespace starttest {
namespace {

class AudioControlsTest : public StartSceneTest {
protected:
    AudioManager& audio() { return *AudioManager::_instance; }
    float Level(const char* parameter) {
        float db = 0;
        audio().mixer->GetFloat(parameter, db);
        return db;
    }
};

TEST_F(AudioControlsTest, TheFirstFrameShowsTheStoredVolumesWhileTheSwitchesAreOn) {
    Launch([this](engine::Engine&) {
        resources().preferences->SetFloat(PreferenceKeys::kMusicVolume, 0.5f);
        resources().preferences->SetFloat(PreferenceKeys::kSoundVolume, 0.1f);
    });
    EXPECT_TRUE(ui()._musicEnabler->isOn());
    EXPECT_EQ(ui()._musicEnabler->targetGraphic->sprite, ui()._musicSoundsOnSprite);
    EXPECT_FLOAT_EQ(ui()._musicVolSlider->value(), 0.5f);
    EXPECT_FLOAT_EQ(ui()._SoundsVolSlider->value(), 0.1f);
    EXPECT_NEAR(Level("MusicVol"), -6.02f, 0.01f);
    EXPECT_NEAR(Level("SoundsVol"), -20.0f, 0.01f);
    EXPECT_FALSE(ui()._settingsChanged);  // setting up is not a move
    EXPECT_EQ(TakeSound(), "");
}

TEST_F(AudioControlsTest, MusicOffAtStartShowsTheMutedSliderAndTheOffImage) {
    Launch([this](engine::Engine&) {
        resources().preferences->SetFloat(PreferenceKeys::kMusicVolume, 0.5f);
        AudioManager::_instance->OffMusic();
    });
    EXPECT_FALSE(ui()._musicEnabler->isOn());
    EXPECT_EQ(ui()._musicEnabler->targetGraphic->sprite, ui()._musicSoundsOffSprite);
    EXPECT_FLOAT_EQ(ui()._musicVolSlider->value(), UIManagerScript::kMutedSliderValue);
    EXPECT_NEAR(Level("MusicVol"), -80.0f, 0.01f);
    EXPECT_TRUE(ui()._soundsEnabler->isOn());

    // Switching music on brings the stored volume back with it: left at its
    // muted place, the slider would keep the music silent.
    ui()._musicEnabler->SetIsOn(true);
    EXPECT_EQ(TakeSound(), "OptionsClick");
    EXPECT_TRUE(audio()._isMusicOn);
    EXPECT_EQ(ui()._musicEnabler->targetGraphic->sprite, ui()._musicSoundsOnSprite);
    EXPECT_FLOAT_EQ(ui()._musicVolSlider->value(), 0.5f);
    EXPECT_NEAR(Level("MusicVol"), -6.02f, 0.01f);
    EXPECT_FALSE(ui()._settingsChanged);
}

// Players expect the switches kept: each is stored as it flips, beside the
// volumes, and the next launch starts with them as they were left. A store
// from an earlier build, without them, starts with both on.
TEST_F(AudioControlsTest, TheSwitchesAreKeptForTheNextLaunch) {
    Launch();
    EXPECT_FALSE(resources().preferences->HasKey(PreferenceKeys::kMusicOn));
    EXPECT_TRUE(audio()._isMusicOn);
    ui()._musicEnabler->SetIsOn(false);
    EXPECT_EQ(resources().preferences->GetInt(PreferenceKeys::kMusicOn, -1), 0);
    EXPECT_FALSE(resources().preferences->HasKey(PreferenceKeys::kSoundOn));

    Launch();  // the same data folder, a fresh app
    EXPECT_FALSE(audio()._isMusicOn);
    EXPECT_TRUE(audio()._isSoundsOn);
    EXPECT_FALSE(ui()._musicEnabler->isOn());
    EXPECT_EQ(ui()._musicEnabler->targetGraphic->sprite, ui()._musicSoundsOffSprite);
    EXPECT_TRUE(ui()._soundsEnabler->isOn());
    ui()._soundsEnabler->SetIsOn(false);
    ui()._musicEnabler->SetIsOn(true);

    Launch();
    EXPECT_TRUE(audio()._isMusicOn);
    EXPECT_FALSE(audio()._isSoundsOn);
    EXPECT_FALSE(ui()._soundsEnabler->isOn());
}

TEST_F(AudioControlsTest, TheSwitchesTurnTheirSideOffAndOn) {
    Launch();
    ui()._soundsEnabler->SetIsOn(false);
    EXPECT_FALSE(audio()._isSoundsOn);
    EXPECT_EQ(ui()._soundsEnabler->targetGraphic->sprite, ui()._musicSoundsOffSprite);
    ui()._musicEnabler->SetIsOn(false);
    EXPECT_FALSE(audio()._isMusicOn);
    ui()._soundsEnabler->SetIsOn(true);
    EXPECT_TRUE(audio()._isSoundsOn);
    EXPECT_FALSE(audio()._isMusicOn);
}

TEST_F(AudioControlsTest, ClosingStoresBothVolumesOnlyAfterASliderMovedAndAlwaysFlushes) {
    Launch();
    const std::string file = resources().preferences->path();
    std::filesystem::remove(file);
    ui().OpenSettingsUI();
    ui().CloseSettingsUI();
    EXPECT_TRUE(std::filesystem::exists(file));  // flushed although nothing changed
    EXPECT_FALSE(resources().preferences->HasKey(PreferenceKeys::kMusicVolume));

    ui().OpenSettingsUI();
    TakeSound();
    ui()._SoundsVolSlider->SetValue(0.25f);
    EXPECT_TRUE(ui()._settingsChanged);
    EXPECT_NEAR(Level("SoundsVol"), -12.04f, 0.01f);
    EXPECT_EQ(TakeSound(), "");  // the sliders are silent
    ui().CloseSettingsUI();
    EXPECT_FALSE(ui()._settingsChanged);
    EXPECT_FLOAT_EQ(resources().preferences->GetFloat(PreferenceKeys::kSoundVolume), 0.25f);
    EXPECT_FLOAT_EQ(resources().preferences->GetFloat(PreferenceKeys::kMusicVolume), 1.0f);
}

}  // namespace
}  // namespace starttest
