#pragma once
// A replay's own screen over its level (canvas units, 540 x 960, drawn over
// the whole window): "ReplayBar" (laid along the window's bottom) with the
// label "ReplayLabel" ("REPLAY"), "ReplayLevelText", and the buttons
// "ReplayPlayButton", "ReplaySpeedButton", "ReplayNextButton" and
// "ReplayBoardButton" (Escape presses it).
// DressReplayLevel takes the level's own Menu and sound buttons away: a
// replay is not played, so nothing of the level's is the watcher's to press.
#include "Scripts/level_screen/ReplayBar.h"
#include "platform/engine/Engine.h"

namespace Scenes {

// The replay's screen, in an engine of its own (the one the window's events go to).
ReplayBar& BuildReplayBar(engine::Engine& engine);

// Dresses a freshly built level screen for a replay.
void DressReplayLevel(engine::Engine& level);

}  // namespace Scenes
