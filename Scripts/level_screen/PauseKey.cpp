#include "Scripts/level_screen/PauseKey.h"

#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "platform/engine/Engine.h"

void PauseKey::Update() {
    if (!engine().input().GetKeyDown(engine::Key::Escape)) return;
    InGameUIManager* ui = InGameUIManager::_instance.get();
    if (!ui) return;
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
