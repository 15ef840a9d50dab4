#pragma once
// Runs the level scene without a window: a fixed step, scripted or bot
// input, and the state as JSON at the end.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "Scenes/GameResources.h"
#include "runner/InputScript.h"
#include "Scripts/proof/LevelProof.h"
#include "runner/LevelLayout.h"
#include "platform/engine/Engine.h"
#include "platform/engine/audio/AudioDevice.h"

namespace runner {

struct LevelOptions {
    // The online controller comes with the level (a level launched straight
    // away has no start scene to make it): it keeps the cloud copy in step
    // and deletes the save of a lost level. Off for tests that need no data folder.
    bool online = false;
    float level = 0;
    int speed = 1;
    bool sixColours = false;
    uint64_t seed = 1;
    std::optional<std::vector<LayoutPiece>> layout;
    std::vector<std::pair<int, int>> pills;
    // Start behind a closed curtain that opens on the first frame, as after a
    // scene change (the pill then waits for it). Off: nothing covers the
    // level and the pill takes input from frame 2.
    bool curtainCover = false;
    // A level replayed from the window: the curtain's cut-off when the level
    // scene loaded (closed, opening on the first frame).
    std::optional<float> curtainCutOff;
    // The game clock the level scene starts at: 0, as every scene load
    // restarts it, but for a level an older game recorded on its running clock.
    double startClock = 0;
    // A script's timing and optional actions, over the player's own settings.
    std::optional<RepeatTiming> timing;
    bool turnBack = false, hardDrop = false;
    // The score the level starts from (a run's later levels carry it on).
    int startScore = 0;
    // Called with the field as the level scene is built (a match hooks its sides in here).
    std::function<void(GameFieldController&)> prepareField;
};

struct RunOptions {
    int64_t frames = 600;
    float dt = 1.0f / 60.0f;
    bool untilEnd = false;
    bool autoplay = false;
    const InputScript* script = nullptr;
    InputRecorder* recorder = nullptr;
    proof::ProofRecorder* proofRecorder = nullptr;  // the level's input changes, for its proof
    // Replays the script's pause bit (see PauseReplay); made by AddPauseReplay before the level loads.
    class PauseReplay* pauses = nullptr;
    // Each level of a run recorded as its proof (the window, where the run's keeper asks for it).
    bool recordRuns = false;
    const class UiScript* ui = nullptr;  // frames from the app's first frame
    engine::AudioDevice* audio = nullptr;  // pumped after each step (headless: a null device)
    // The level's frame 1 is the first frame after the level scene first
    // loads (for a run that starts at the start screen).
    bool levelFramesFromLoad = false;
    // Engine frames already stepped when the level was prepared: script frame 1
    // is the first frame after them.
    int64_t framesBeforeLevel = 0;
};

// Seeds the engine, registers the scenes and asks for "GameLevel" with the
// given settings, so that the next Step is the level's frame 1. Returns the
// engine frames stepped so far (RunOptions::framesBeforeLevel).
// Without resources the level runs silent and undrawn (what a headless run needs).
int64_t PrepareLevel(engine::Engine& engine, const LevelOptions& level,
                     std::shared_ptr<const Scenes::GameResources> resources = nullptr);

// Feeds a frame's input before it is stepped: the script, the built-in
// player, and the recorder, in that order. The window uses it too.
class FrameDriver {
public:
    explicit FrameDriver(const RunOptions& run);
    ~FrameDriver();
    void BeforeStep(engine::Engine& engine);

private:
    RunOptions run_;
    bool levelSeen_ = false;
    std::unique_ptr<class Autoplayer> bot_;
    std::unique_ptr<class RunRecorder> runs_;
};

// A recorded level's pauses, replayed where the game made them: before the
// level's own components update (its creation comes before the level scene),
// the time scale goes to 0 in the frame the pause bit comes on and back to 1
// in the frame it goes off. Only the pill reads the time scale; the frame's
// time has already advanced at the scale it began with, as in the window.
class PauseReplay : public engine::Component {
public:
    void SetNext(bool paused) { next_ = paused; }
    void Update() override;

private:
    bool next_ = false, paused_ = false;
};
// Made before PrepareLevel loads the level (kept across the load).
PauseReplay& AddPauseReplay(engine::Engine& engine);

// Steps the prepared level; returns the number of frames stepped.
int64_t RunLevel(engine::Engine& engine, const RunOptions& run);

// True once the level-complete or level-failed dialog shows.
bool LevelEnded();

}  // namespace runner
