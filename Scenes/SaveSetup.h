#pragma once
// The save controller of every scene, given the app's files, data folder and
// save password. The first one made lives for the app; later ones go.
#include "Scenes/GameResources.h"
#include "platform/engine/Engine.h"

class SaveManager;

namespace Scenes {

// Tells a save controller where the online controller and the start screen
// are; both are looked up when asked, so either may come later or go first.
void ConnectSaveManager(SaveManager& saves);

void CreateSaveManager(engine::Engine& engine, const GameResources& resources);
// With the save controller, when the app plays runs: their keeper goes with the saves.

}  // namespace Scenes
