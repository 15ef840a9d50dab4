/*
 * Builds the help text from the live bindings, one line per action. Update folds the last used
 * device into keyboard, pad or touch, then compares it, the bindings' version and the option bits
 * with those of the last writing. On a difference it remembers the new values and has Describe
 * make the text.
 */
#include "Scripts/start_screen/HowToPlayControls.h"

#include <vector>

#include "Scripts/playfield/LevelSettingsManager.h"

namespace {

using engine::GameAction;

// Folding before the comparison in Update means that going from keys to mouse is no change and
// rewrites nothing.
engine::Input::Device Shown(engine::Input::Device d) {
    return d == engine::Input::Device::Pad || d == engine::Input::Device::Touch ? d : engine::Input::Device::Keyboard;
}

}  // namespace

std::string HowToPlayControls::Describe(engine::Input::Device device, const engine::ControlBindings& bindings,
                                        bool turnBack, bool hardDrop) {
    device = Shown(device);
    // Touch has no bindings to list, so the text is emptied and Update shows the pictures instead.
    if (device == engine::Input::Device::Touch) return {};
    const bool pad = device == engine::Input::Device::Pad;
    const auto name = [&](GameAction a) {
        const auto& b = bindings.Of(a);
        const std::string& n = pad ? b.pad : b.key;
        // An action with nothing bound keeps its line, as in "(none): turn".
        return n.empty() ? std::string("(none)") : pad ? engine::PadButtonLabel(n) : n;
    };
    std::vector<std::string> parts = {name(GameAction::MoveLeft) + " / " + name(GameAction::MoveRight) + ": move",
                                      name(GameAction::SoftDrop) + ": drop faster", name(GameAction::Turn) + ": turn"};
    if (turnBack) parts.push_back(name(GameAction::TurnBack) + ": turn back");
    if (hardDrop) parts.push_back(name(GameAction::HardDrop) + ": drop at once");
    parts.push_back(name(GameAction::Pause) + ": pause");
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\n" : "") + parts[i];
    if (pad) out += "\nThe left stick moves and drops too.";
    return out;
}

void HowToPlayControls::Update() {
    const engine::Input& in = engine().input();
    const engine::Input::Device device = Shown(in.lastDevice());
    const LevelSettingsManager* s = LevelSettingsManager::_instance.get();
    const bool turnBack = s && s->_turnBackEnabled, hardDrop = s && s->_hardDropEnabled;
    // Turn back alone gives 1, hard drop alone 2, both 3; the starting -1 equals none of these, so
    // the first Update always writes.
    const int options = (turnBack ? 1 : 0) | (hardDrop ? 2 : 0);
    if (device == shownFor_ && in.bindings().version() == bindingsVersion_ && options == options_) return;
    shownFor_ = device;
    bindingsVersion_ = in.bindings().version();
    options_ = options;
    if (text) text->text = Describe(device, in.bindings(), turnBack, hardDrop);
    if (touchPad) touchPad->SetActive(device == engine::Input::Device::Touch);
}
