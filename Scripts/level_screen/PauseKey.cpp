#include "Scripts/level_screen/PauseKey.h"

#include "Scripts/controls/ControlsScreen.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "platform/engine/Engine.h"

void PauseKey::Update() {
    // Escape is Back everywhere, so it pauses whatever the pause key is.
    const engine::Input& in = engine().input();
    if (!in.GetKeyDown(engine::Key::Escape) && !in.GetActionDown(engine::GameAction::Pause)) return;
    InGameUIManager* ui = InGameUIManager::_instance.get();
    if (!ui) return;
    // The Controls screen over the panel has its own Back, and may be waiting for this very key.
    if (engine().FindObjectOfType<ControlsScreen>()) return;
    // Not over a level-end dialog, and not while a curtain covers the screen.
    if (ui->IsLevelCompleteUIShowed() || ui->IsLevelFailedUIShowed()) return;
    if (engine::GameObject* curtain = engine().FindWithTag("Curtains"); curtain) return;
    engine::GameObject* panel = ui->SettingsUI.get();
    if (!panel) return;
    if (panel->activeInHierarchy())
        ui->CloseSettingsUI();
    else
        ui->ShowSettingsUI();
}
