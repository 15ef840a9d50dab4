// The in-level settings panel: the music and sound-effect switches and their
// volume sliders. The switches live in the audio manager for the app's run;
// the volumes are stored in the preference store.
#include "Scripts/level_screen/InGameUIManager.h"

#include <cmath>

#include "Scripts/audio/AudioManager.h"
#include "Scripts/persistence/PreferenceKeys.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"

namespace {

engine::ui::Toggle* ToggleOf(const engine::ObjectRef& obj) {
    return obj ? obj->GetComponent<engine::ui::Toggle>() : nullptr;
}

engine::ui::Slider* SliderOf(const engine::ObjectRef& obj) {
    return obj ? obj->GetComponent<engine::ui::Slider>() : nullptr;
}

void SetImage(const engine::ObjectRef& obj, const engine::SpriteId& sprite) {
    if (auto* image = obj ? obj->GetComponent<engine::ui::Image>() : nullptr) image->sprite = sprite;
}

}  // namespace

void InGameUIManager::ShowSettingsUI() {
    PlaySound("ButtonClick");
    OpenPausePanel();
}

void InGameUIManager::PauseForLeftWindow() { OpenPausePanel(); }

void InGameUIManager::OpenPausePanel() {
    engine().SetTimeScale(0);
    if (AudioManager* audio = AudioManager::_instance.get()) audio->PauseSounds();
    if (engine::GameObject* controls = ControlsUI.get()) controls->SetActive(false);
    if (engine::GameObject* panel = SettingsUI.get()) panel->SetActive(true);
}

void InGameUIManager::CloseSettingsUI() {
    PlaySound("ButtonClick");
    if (engine::GameObject* controls = ControlsUI.get()) controls->SetActive(true);
    if (engine::GameObject* panel = SettingsUI.get()) panel->SetActive(false);
    if (_settingsChanged) StoreVolumes();
    if (preferences) preferences->Save();
    if (AudioManager* audio = AudioManager::_instance.get()) audio->ContinuePlaySounds();
    engine().SetTimeScale(1);
    // The press that closed the panel (Space or the gamepad's south button
    // on CLOSE, Escape) was the panel's: the pill takes only later ones.
    engine().input().UsePresses();
}

void InGameUIManager::StoreVolumes() {
    if (preferences) {
        if (const auto* music = SliderOf(_musicVolSlider))
            preferences->SetFloat(PreferenceKeys::kMusicVolume, music->value());
        if (const auto* sounds = SliderOf(_SoundsVolSlider))
            preferences->SetFloat(PreferenceKeys::kSoundVolume, sounds->value());
    }
    _settingsChanged = false;
}

namespace {

// A stored volume comes from a file the player can edit: anything that is not
// a slider position reads as the default.
float StoredVolume(const engine::Preferences* prefs, const char* key) {
    if (!prefs) return PreferenceKeys::kDefaultVolume;
    const float v = prefs->GetFloat(key, PreferenceKeys::kDefaultVolume);
    if (!std::isfinite(v)) return PreferenceKeys::kDefaultVolume;
    return std::fmin(std::fmax(v, InGameUIManager::kSilentVolume), 1.0f);
}

// A switch turned on over a slider still at its silent place (the switch was
// off at launch) brings the stored volume back with it, or the side would
// come on silent.
void Unmute(engine::ui::Slider* slider, const engine::Preferences* prefs, const char* key,
            void (AudioManager::*apply)(float)) {
    if (!slider || slider->value() > InGameUIManager::kSilentVolume) return;
    slider->SetValueWithoutNotify(StoredVolume(prefs, key));
    if (AudioManager* audio = AudioManager::_instance.get()) (audio->*apply)(slider->value());
}

}  // namespace

// Set from code without notifying: a set-up is not the player's change, so
// it plays no click and stores nothing.
void InGameUIManager::SetUpAudioControls() {
    AudioManager* audio = AudioManager::_instance.get();
    struct Row {
        bool on;
        const engine::ObjectRef& toggle;
        const engine::ObjectRef& slider;
        const char* key;
        void (AudioManager::*apply)(float);
    };
    const Row rows[] = {
        {!audio || audio->_isMusicOn, _musicEnabler, _musicVolSlider, PreferenceKeys::kMusicVolume,
         &AudioManager::SetMusicLevel},
        {!audio || audio->_isSoundsOn, _soundsEnabler, _SoundsVolSlider, PreferenceKeys::kSoundVolume,
         &AudioManager::SetSFXLevel},
    };
    for (const Row& row : rows) {
        SetImage(row.toggle, row.on ? _musicSoundsOnSprite : _musicSoundsOffSprite);
        if (auto* t = ToggleOf(row.toggle)) t->SetIsOnWithoutNotify(row.on);
        const float value = row.on ? StoredVolume(preferences.get(), row.key) : kSilentVolume;
        auto* slider = SliderOf(row.slider);
        if (slider) slider->SetValueWithoutNotify(value);
        if (audio) (audio->*row.apply)(slider ? slider->value() : value);
    }
}

void InGameUIManager::ChangeMusicSetting() {
    PlaySound("OptionsClick");
    const auto* t = ToggleOf(_musicEnabler);
    const bool on = t && t->isOn();
    SetImage(_musicEnabler, on ? _musicSoundsOnSprite : _musicSoundsOffSprite);
    if (AudioManager* audio = AudioManager::_instance.get()) audio->SetMusicOn(on);
    if (on) Unmute(SliderOf(_musicVolSlider), preferences.get(), PreferenceKeys::kMusicVolume, &AudioManager::SetMusicLevel);
}

void InGameUIManager::ChangeSoundSetting() {
    PlaySound("OptionsClick");
    const auto* t = ToggleOf(_soundsEnabler);
    const bool on = t && t->isOn();
    SetImage(_soundsEnabler, on ? _musicSoundsOnSprite : _musicSoundsOffSprite);
    if (AudioManager* audio = AudioManager::_instance.get()) audio->SetSoundsOn(on);
    if (on) Unmute(SliderOf(_SoundsVolSlider), preferences.get(), PreferenceKeys::kSoundVolume, &AudioManager::SetSFXLevel);
}

void InGameUIManager::MusicVolumeChange() {
    const auto* s = SliderOf(_musicVolSlider);
    if (AudioManager* audio = AudioManager::_instance.get(); audio && s) audio->SetMusicLevel(s->value());
    _settingsChanged = true;
}

void InGameUIManager::SoundsVolumeChange() {
    const auto* s = SliderOf(_SoundsVolSlider);
    if (AudioManager* audio = AudioManager::_instance.get(); audio && s) audio->SetSFXLevel(s->value());
    _settingsChanged = true;
}
