#pragma once
// The score keeper of a run of play, told where a continued game's score
// comes from (the save controller) and where the total is shown (the
// in-level screen). Both are looked up when asked, so either may come later
// or go first.
#include "Scripts/playfield/ScoreManager.h"
#include "platform/engine/Engine.h"

namespace Scenes {

ScoreManager& CreateScoreManager(engine::Engine& engine);

}  // namespace Scenes
