#pragma once
// The sound player of every scene: its two lists, the mixer and the hooks to
// the screens. The first one made lives for the app; later ones go.
#include "Scenes/GameResources.h"
#include "platform/engine/Engine.h"

namespace Scenes {

void CreateAudioManager(engine::Engine& engine, const GameResources& resources);

}  // namespace Scenes
