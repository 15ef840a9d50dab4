// The stage settings screen and the two ways into a level: a new game and Resume.
#include "Scripts/start_screen/UIManagerScript.h"

#include <string>

#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/persistence/SaveManager.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/runs/RunManager.h"
#include "platform/engine/DigitSprite.h"
#include "platform/engine/Log.h"
#include "platform/engine/NumberText.h"

namespace {

// The shortest text that reads back as the same float: 7 gives "7", 15 "15", 7.5 "7.5".
std::string ShortestText(float value) { return engine::ShortestText(value); }

}  // namespace

std::array<engine::SpriteId, 10> UIManagerScript::Numbers() const {
    return {Number0, Number1, Number2, Number3, Number4, Number5, Number6, Number7, Number8, Number9};
}

void UIManagerScript::ChangeVirusLevelNumbers() {
    OptionsClick();
    if (!VirusLevelBar) return;
    const std::string text = ShortestText(VirusLevelBar->value());
    const auto numbers = Numbers();
    engine::ui::Image* tens = _firstVirusLevelNumber.get();
    engine::ui::Image* units = _secondVirusLevelNumber.get();
    if (text.size() >= 2) {
        // The tens image only ever shows 0, 1 or 2: the slider stops at 20.
        if (tens && text[0] >= '0' && text[0] <= '2') engine::ShowDigit(text.substr(0, 1), numbers, tens->sprite);
        if (units) engine::ShowDigit(text.substr(1, 1), numbers, units->sprite);
        return;
    }
    if (tens) tens->sprite = Number0;
    if (units) engine::ShowDigit(text, numbers, units->sprite);
}

void UIManagerScript::Change6TypesSprite() {
    OptionsClick();
    if (!_6TypesEnabler) return;
    if (engine::ui::Image* image = _6TypesEnabler->targetGraphic.get())
        image->sprite = _6TypesEnabler->isOn() ? _6TypesOnSprite : _6TypesOffSprite;
}

// The speed is read from the toggles only at launch.
void UIManagerScript::OnSpeedChange() { OptionsClick(); }

int UIManagerScript::ChosenSpeedLevel() const {
    if (_lowSpeedToggle && _lowSpeedToggle->isOn()) return 1;
    if (_midSpeedToggle && _midSpeedToggle->isOn()) return 2;
    if (_highSpeedToggle && _highSpeedToggle->isOn()) return 3;
    return 0;
}

// The saved game on disk stays as it is until the new game's first save.
void UIManagerScript::GetSettingsAndLoadLevel() {
    Click();
    const int speed = ChosenSpeedLevel();
    if (SaveManager* saves = SaveManager::_instance.get()) saves->_saveGame.reset();
    if (RunManager* runs = RunManager::_instance.get()) runs->NewRun();
    const float virusLevel = VirusLevelBar ? VirusLevelBar->value() : 0.0f;
    const bool sixColours = _6TypesEnabler && _6TypesEnabler->isOn();
    CurtainsController* curtain = _curtains ? _curtains->GetComponent<CurtainsController>() : nullptr;
    if (curtain) {
        _curtains->SetActive(true);
        curtain->FadeAndLoadLevel(virusLevel, speed, sixColours, "GameLevel");
        return;
    }
    // A scene without a curtain still starts the level, only without the transition.
    engine::Debug::LogWarning("start screen: no curtain; loading the level directly");
    if (LevelSettingsManager* holder = LevelSettingsManager::_instance.get())
        holder->LoadLevel("GameLevel", virusLevel, speed, sixColours);
}

void UIManagerScript::Resume() {
    if (SaveManager* saves = SaveManager::_instance.get()) saves->LoadDataAndStart();
}
