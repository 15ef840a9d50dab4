/*
 * Plays a game with no window and reports how it ended. The run options carry pointers to the
 * local recorders, so these fill while the runner steps the level and are read once it returns.
 * Either the start scene is loaded or the level is prepared directly, and both ways then share one
 * run. The proof is written first, then the recorded input, and the final state goes out last as
 * JSON.
 */
#include "app/pillfall/LevelLaunch.h"

#include <cmath>
#include <string>

#include "Scenes/GameLevelScene.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "app/pillfall/LaunchSupport.h"
#include "runner/LevelState.h"
#include "runner/ProofReplay.h"
#include "platform/engine/Engine.h"
#include "platform/engine/audio/NullAudioDevice.h"

namespace launch {

int RunHeadless(const AppFlags& f, LevelLaunch& launch) {
    engine::Engine engine;
    runner::InputRecorder recorder;
    proof::ProofRecorder proofRecorder;
    runner::RunOptions run = RunOptionsFor(f, launch, recorder, proofRecorder);
    const std::shared_ptr<const Scenes::GameResources>& resources = launch.resources;
    if (f.start) {
        Scenes::RegisterScenes(engine, resources);
        // Seeded before the scene loads, so random draws made during loading already follow the
        // level's seed.
        engine.SeedRandom(launch.level.seed);
        engine.LoadScene(Scenes::kStartScene);
        run.levelFramesFromLoad = true;
    } else {
        run.framesBeforeLevel = runner::PrepareLevel(engine, launch.level, resources);
    }
    // The run keeps a pointer to this local, so it must stay alive until RunLevel returns.
    engine::NullAudioDevice device(*resources->mixer);
    run.audio = &device;
    const int64_t stepped = runner::RunLevel(engine, run);
    if (!f.proofOut.empty()) {
        // Under the default rounding mode nearbyint takes a half to the even neighbour: 2.5 is
        // stored as 2, 3.5 as 4.
        runner::ProofLevel level{static_cast<uint8_t>(std::nearbyint(f.level)), static_cast<uint8_t>(f.speed),
                                 f.six, launch.level.seed, static_cast<uint32_t>(f.startScore)};
        // The controls the level ran with (an input script's timing and optional actions, as the level took them).
        if (const LevelSettingsManager* played = LevelSettingsManager::_instance.get()) {
            level.repeatDelayMs = static_cast<uint16_t>(played->_repeatDelayMs);
            level.repeatIntervalMs = static_cast<uint16_t>(played->_repeatIntervalMs);
            level.turnBack = played->_turnBackEnabled;
            level.hardDrop = played->_hardDropEnabled;
        }
        if (!WriteFile(f.proofOut, proof::Encode(runner::ProofOfRun(level, proofRecorder, stepped))))
            return Fail("cannot write '" + f.proofOut + "'");
    }
    engine.Quit();
    if (!f.recordFile.empty() && !WriteFile(f.recordFile, recorder.Text()))
        return Fail("cannot write '" + f.recordFile + "'");
    const std::string state = (f.start ? runner::AppStateJson(engine) : runner::LevelStateJson(engine)).dump(2) + "\n";
    return PrintState(f.stateOut, state);
}

}  // namespace launch
