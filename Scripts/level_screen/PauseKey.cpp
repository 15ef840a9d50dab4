#include "Scripts/level_screen/PauseKey.h"

#include "Scripts/controls/ControlsScreen.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "platform/engine/Engine.h"

void PauseKey::Start() {
    seenLosses_ = engine().focusLosses();
    leftPending_ = !engine().focused();
}

engine::GameObject* PauseKey::Panel(InGameUIManager& ui) {
    // The Controls screen over the panel has its own Back, and may be waiting for this very key.
    if (engine().FindObjectOfType<ControlsScreen>()) return nullptr;
    // Not over a level-end dialog, and not while a curtain covers the screen.
    if (ui.IsLevelCompleteUIShowed() || ui.IsLevelFailedUIShowed()) return nullptr;
    if (engine::GameObject* curtain = engine().FindWithTag("Curtains"); curtain) return nullptr;
    return ui.SettingsUI.get();
}

void PauseKey::PauseIfLeft(InGameUIManager& ui) {
    // A loss and a return between two frames (a browser tab away and back)
    // still count: the player was away.
    if (engine().focusLosses() != seenLosses_) {
        seenLosses_ = engine().focusLosses();
        leftPending_ = true;
    }
    if (!leftPending_) return;
    engine::GameObject* panel = Panel(ui);
    if (!panel) {
        // Over a dialog or a curtain the game does not run anyway; a player
        // back by the time it could run has missed nothing.
        if (engine().focused()) leftPending_ = false;
        return;
    }
    leftPending_ = false;
    if (!panel->activeInHierarchy()) ui.PauseForLeftWindow();
}

void PauseKey::Update() {
    InGameUIManager* ui = InGameUIManager::_instance.get();
    if (!ui) return;
    PauseIfLeft(*ui);
    // Escape is Back everywhere, so it pauses whatever the pause key is.
    const engine::Input& in = engine().input();
    if (!in.GetKeyDown(engine::Key::Escape) && !in.GetActionDown(engine::GameAction::Pause)) return;
    engine::GameObject* panel = Panel(*ui);
    if (!panel) return;
    if (panel->activeInHierarchy())
        ui->CloseSettingsUI();
    else
        ui->ShowSettingsUI();
}
