#include "Scenes/SaveSetup.h"

#include "Scripts/online/CloudManager.h"
#include "Scripts/persistence/SaveManager.h"
#include "Scripts/runs/RunManager.h"

namespace Scenes {

void CreateSaveManager(engine::Engine& engine, const GameResources& resources) {
    auto& saves = engine.CreateObject("SaveManager").AddComponent<SaveManager>();
    if (resources.files && !resources.dataFolder.empty())
        saves.Configure(*resources.files, resources.dataFolder, resources.settings.savePassword);
    if (resources.runs) {
        auto& runs = engine.CreateObject("RunManager").AddComponent<RunManager>();
        if (resources.files && !resources.dataFolder.empty()) runs.Configure(*resources.files, resources.dataFolder);
        runs.online = []() -> RunServices* { return CloudManager::_instance.get(); };
    }
}

}  // namespace Scenes
