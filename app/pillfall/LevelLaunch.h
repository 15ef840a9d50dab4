#pragma once
// A single-player game from the command line: the level (or the start screen)
// set up from the checked flags, then played headless or in the window.
#include <memory>
#include <optional>

#include "Scenes/GameResources.h"
#include "Scripts/proof/LevelProof.h"
#include "app/pillfall/AppFlags.h"
#include "runner/HeadlessRunner.h"
#include "runner/InputScript.h"
#include "runner/UiScript.h"

namespace launch {

// What the flags' files, the settings and the data folder give a game, read
// before any of it runs.
struct LevelLaunch {
    runner::LevelOptions level;
    runner::UiScript ui;
    runner::InputScript script;
    // Each level played as a run and recorded as a proof (the window at the standard step).
    bool recordRuns = false;
    std::shared_ptr<const Scenes::GameResources> resources;
};

// Reads the settings, the flags' files and the data folder; the exit code when one of them is refused.
std::optional<int> PrepareLevelLaunch(const AppFlags& flags, LevelLaunch& launch);

// The run's frames, step, script, recorders and UI script, as both ways of playing use them.
runner::RunOptions RunOptionsFor(const AppFlags& flags, const LevelLaunch& launch, runner::InputRecorder& recorder,
                                 proof::ProofRecorder& proofRecorder);

// Headless: steps the level and prints its state (or the app's, with --start) as JSON.
int RunHeadless(const AppFlags& flags, LevelLaunch& launch);
// In the window (or the page): the player's game, from the start screen unless a level was asked for.
int RunWindow(const AppFlags& flags, LevelLaunch& launch);

}  // namespace launch
