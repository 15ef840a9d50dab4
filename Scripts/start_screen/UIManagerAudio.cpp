// The settings screen's music and sound controls, and the privacy link.
#include "Scripts/start_screen/UIManagerScript.h"

#include "Scripts/audio/AudioManager.h"
#include "Scripts/persistence/PreferenceKeys.h"

namespace {

struct AudioRow {
    engine::ui::Toggle* toggle;
    engine::ui::Slider* slider;
    bool on;
    const char* key;
};

void SetToggleImage(engine::ui::Toggle& toggle, const engine::SpriteId& sprite) {
    if (engine::ui::Image* image = toggle.targetGraphic.get()) image->sprite = sprite;
}

float StoredVolume(const engine::Preferences* preferences, const char* key) {
    return preferences ? preferences->GetFloat(key, PreferenceKeys::kDefaultVolume) : PreferenceKeys::kDefaultVolume;
}

// A switch turned on over a slider still at its muted place (the switch was
// off at launch) brings the stored volume back with it: the side would
// otherwise come on at -80 dB, silent, and the switch would seem broken.
void Unmute(engine::ui::Slider* slider, const engine::Preferences* preferences, const char* key,
            void (AudioManager::*apply)(float)) {
    if (!slider || slider->value() > UIManagerScript::kMutedSliderValue) return;
    slider->SetValueWithoutNotify(StoredVolume(preferences, key));
    if (AudioManager* audio = AudioManager::_instance.get()) (audio->*apply)(slider->value());
}

}  // namespace

// Set from code without notifying, so the first frame neither clicks nor
// counts as a slider move: only the player's own moves are stored.
void UIManagerScript::SetUpAudioControls() {
    AudioManager* audio = AudioManager::_instance.get();
    const bool musicOn = !audio || audio->_isMusicOn;
    const bool soundsOn = !audio || audio->_isSoundsOn;
    const AudioRow rows[] = {
        {_musicEnabler.get(), _musicVolSlider.get(), musicOn, PreferenceKeys::kMusicVolume},
        {_soundsEnabler.get(), _SoundsVolSlider.get(), soundsOn, PreferenceKeys::kSoundVolume},
    };
    for (const AudioRow& row : rows) {
        if (row.toggle) {
            SetToggleImage(*row.toggle, row.on ? _musicSoundsOnSprite : _musicSoundsOffSprite);
            row.toggle->SetIsOnWithoutNotify(row.on);
        }
        if (!row.slider) continue;
        row.slider->SetValueWithoutNotify(row.on ? StoredVolume(preferences, row.key) : kMutedSliderValue);
    }
    if (!audio) return;
    if (_musicVolSlider) audio->SetMusicLevel(_musicVolSlider->value());
    if (_SoundsVolSlider) audio->SetSFXLevel(_SoundsVolSlider->value());
}

void UIManagerScript::ChangeMusicSetting() {
    OptionsClick();
    if (!_musicEnabler) return;
    const bool on = _musicEnabler->isOn();
    SetToggleImage(*_musicEnabler, on ? _musicSoundsOnSprite : _musicSoundsOffSprite);
    if (AudioManager* audio = AudioManager::_instance.get()) audio->SetMusicOn(on);
    if (on) Unmute(_musicVolSlider.get(), preferences, PreferenceKeys::kMusicVolume, &AudioManager::SetMusicLevel);
}

void UIManagerScript::ChangeSoundSetting() {
    OptionsClick();
    if (!_soundsEnabler) return;
    const bool on = _soundsEnabler->isOn();
    SetToggleImage(*_soundsEnabler, on ? _musicSoundsOnSprite : _musicSoundsOffSprite);
    if (AudioManager* audio = AudioManager::_instance.get()) audio->SetSoundsOn(on);
    if (on) Unmute(_SoundsVolSlider.get(), preferences, PreferenceKeys::kSoundVolume, &AudioManager::SetSFXLevel);
}

void UIManagerScript::MusicVolumeChange() {
    if (!_musicVolSlider) return;
    if (AudioManager* audio = AudioManager::_instance.get()) audio->SetMusicLevel(_musicVolSlider->value());
    _settingsChanged = true;
}

void UIManagerScript::SoundsVolumeChange() {
    if (!_SoundsVolSlider) return;
    if (AudioManager* audio = AudioManager::_instance.get()) audio->SetSFXLevel(_SoundsVolSlider->value());
    _settingsChanged = true;
}

// F11 and Alt+Enter flip the same state, so the switch is set from it whenever the screen opens.
void UIManagerScript::ShowFullscreenSwitch() {
    if (!_fullscreenEnabler) return;
    const bool on = engine().fullscreen();
    SetToggleImage(*_fullscreenEnabler, on ? _musicSoundsOnSprite : _musicSoundsOffSprite);
    _fullscreenEnabler->SetIsOnWithoutNotify(on);
}

void UIManagerScript::ChangeFullscreenSetting() {
    OptionsClick();
    if (!_fullscreenEnabler) return;
    const bool on = _fullscreenEnabler->isOn();
    SetToggleImage(*_fullscreenEnabler, on ? _musicSoundsOnSprite : _musicSoundsOffSprite);
    engine().SetFullscreen(on);
    if (preferences) preferences->SetInt(PreferenceKeys::kFullscreen, on ? 1 : 0);
}

void UIManagerScript::ShowReduceMotionSwitch() {
    if (!_reduceMotionEnabler) return;
    const bool on = preferences && preferences->GetInt(PreferenceKeys::kReduceMotion, 0) == 1;
    SetToggleImage(*_reduceMotionEnabler, on ? _musicSoundsOnSprite : _musicSoundsOffSprite);
    _reduceMotionEnabler->SetIsOnWithoutNotify(on);
}

void UIManagerScript::ChangeReduceMotionSetting() {
    OptionsClick();
    if (!_reduceMotionEnabler) return;
    const bool on = _reduceMotionEnabler->isOn();
    SetToggleImage(*_reduceMotionEnabler, on ? _musicSoundsOnSprite : _musicSoundsOffSprite);
    if (preferences) preferences->SetInt(PreferenceKeys::kReduceMotion, on ? 1 : 0);
}

void UIManagerScript::PrivacyPolicyButton() { webPage.Open(privacyPolicyUrl); }
