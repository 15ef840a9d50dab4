#pragma once
// The level's state as JSON, for the headless runner, tests and replays.
#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"

namespace runner {

// The level's state (grid, score, counts, pill, HUD as shown ...).
nlohmann::ordered_json LevelStateJson(engine::Engine& engine);

// The whole app's state: the active scene, the start screen's shown screens
// and texts, and the level's state while the level scene is loaded.
nlohmann::ordered_json AppStateJson(engine::Engine& engine);

}  // namespace runner
