/*
 * Makes the save controller and, when the app plays runs, the run keeper, and hands them functions
 * that find the online manager and the start screen at the moment of each call, so that a missing
 * one gives null or no action.
 */
#include "Scenes/SaveSetup.h"

#include "Scripts/online/CloudManager.h"
#include "Scripts/persistence/SaveManager.h"
#include "Scripts/runs/RunManager.h"
#include "Scripts/start_screen/UIManagerScript.h"

namespace Scenes {

void ConnectSaveManager(SaveManager& saves) {
    saves.online = []() -> SaveServices* { return CloudManager::_instance.get(); };
    saves.showResume = [](bool found) {
        if (UIManagerScript* ui = UIManagerScript::_instance.get()) ui->ShowResumeButton(found);
    };
    saves.tellPlayer = [](const std::string& message) {
        if (UIManagerScript* ui = UIManagerScript::_instance.get()) ui->OpenWarningUI(message, "");
    };
}

void CreateSaveManager(engine::Engine& engine, const GameResources& resources) {
    auto& saves = engine.CreateObject("SaveManager").AddComponent<SaveManager>();
    ConnectSaveManager(saves);
    // Without files or a data folder the controller is still made, but is left without a place to
    // save.
    if (resources.files && !resources.dataFolder.empty())
        saves.Configure(*resources.files, resources.dataFolder, resources.settings.savePassword);
    if (resources.runs) {
        // Takes the same files and folder as the saves, under the same condition.
        auto& runs = engine.CreateObject("RunManager").AddComponent<RunManager>();
        if (resources.files && !resources.dataFolder.empty()) runs.Configure(*resources.files, resources.dataFolder);
        runs.online = []() -> RunServices* { return CloudManager::_instance.get(); };
    }
}

}  // namespace Scenes
