#include "Scripts/start_screen/VersusDialog.h"

#include <algorithm>

#include "Scripts/audio/AudioManager.h"
#include "Scripts/playfield/ControlPreferences.h"

namespace {

constexpr const char* kSpeedNames[] = {"Low", "Medium", "High"};

void Click() {
    if (AudioManager::_instance) AudioManager::_instance->PlaySound("ButtonClick");
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

}  // namespace

void VersusDialog::Awake() { _instance = this; }

void VersusDialog::Open() {
    Click();
    gameObject().SetActive(true);
    Refresh();
}

void VersusDialog::Close() {
    Click();
    gameObject().SetActive(false);
}

void VersusDialog::StartMatch() {
    Click();
    request_ = choice_;
    gameObject().SetActive(false);
}

std::optional<VersusChoice> VersusDialog::TakeRequest() {
    std::optional<VersusChoice> out;
    out.swap(request_);
    return out;
}

void VersusDialog::OpponentChanged() {
    for (size_t i = 0; i < opponents.size(); ++i) {
        if (opponents[i] && opponents[i]->isOn()) choice_.opponent = static_cast<VersusChoice::Opponent>(i);
    }
    Refresh();
}

void VersusDialog::StepLevel(int side, int by) {
    Click();
    int& level = choice_.level[static_cast<size_t>(side & 1)];
    level = std::clamp(level + by, 0, VersusChoice::kMaxLevel);
    Refresh();
}

void VersusDialog::StepSpeed(int side, int by) {
    Click();
    int& speed = choice_.speed[static_cast<size_t>(side & 1)];
    speed = std::clamp(speed + by, 1, 3);
    Refresh();
}

std::string VersusDialog::KeysOf(const engine::ControlBindings& b) {
    const auto key = [&](engine::GameAction a) {
        const std::string& k = b.Of(a).key;
        return k.empty() ? std::string("-") : k;
    };
    using engine::GameAction;
    return key(GameAction::MoveLeft) + " / " + key(GameAction::MoveRight) + " / " + key(GameAction::SoftDrop) + ", " +
           key(GameAction::Turn) + " turns";
}

void VersusDialog::Refresh() {
    const bool two = choice_.opponent == VersusChoice::Opponent::TwoPlayers;
    for (size_t i = 0; i < opponents.size(); ++i)
        if (opponents[i]) opponents[i]->SetIsOnWithoutNotify(static_cast<size_t>(choice_.opponent) == i);
    for (size_t s = 0; s < 2; ++s) {
        if (levelTexts[s]) levelTexts[s]->text = TwoDigits(choice_.level[s]);
        if (speedTexts[s]) speedTexts[s]->text = kSpeedNames[std::clamp(choice_.speed[s], 1, 3) - 1];
    }
    if (sideTitles[0]) sideTitles[0]->text = two ? "PLAYER ONE, LEFT" : "YOU, LEFT";
    if (sideTitles[1]) sideTitles[1]->text = two ? "PLAYER TWO, RIGHT" : "COMPUTER, RIGHT";
    if (!keysText) return;
    const std::string one = KeysOf(engine().input().bindings());
    if (!two) {
        keysText->text = "You: " + one + ".\nEscape pauses.";
        return;
    }
    const engine::ControlBindings second =
        preferences ? ControlPreferences::LoadSecondPlayer(*preferences) : engine::ControlBindings::Defaults(1);
    keysText->text = "One: " + one + ".\nTwo: " + KeysOf(second) + ".\nFirst pad plays left, second pad right.";
}
