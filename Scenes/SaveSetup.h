#pragma once
// The save controller of every scene, given the app's files, data folder and
// save password. The first one made lives for the app; later ones go.
#include "Scenes/GameResources.h"
#include "platform/engine/Engine.h"

namespace Scenes {

void CreateSaveManager(engine::Engine& engine, const GameResources& resources);
// With the save controller, when the app plays runs: their keeper goes with the saves.

}  // namespace Scenes
