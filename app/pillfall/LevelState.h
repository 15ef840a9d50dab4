#pragma once
// The level's state as JSON, for the headless runner, tests and replays.
#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"

namespace runner {

nlohmann::ordered_json LevelStateJson(engine::Engine& engine);

}  // namespace runner
