#pragma once
// Plays a verified run back level by level, as its proofs hold it: each
// level in an engine of its own, set up and fed exactly as the verifier
// replays it (the seed, the settings, every input change and pause at its
// frame), so what the watcher sees is the game the service verified.
//
// The watcher's own controls never reach the field: before every step the
// level's input is cleared and set from the proof alone. Pausing stops
// stepping the level (nothing in it runs, so no frame is added to the
// game); 2x and 4x step it two or four times a tick. Neither changes which
// frames the level goes through, only how fast they are shown.
#include <memory>
#include <nlohmann/json.hpp>

#include "Scenes/GameResources.h"
#include "Scripts/proof/WatchedRun.h"
#include "runner/InputScript.h"
#include "platform/engine/Engine.h"
#include "platform/engine/audio/AudioDevice.h"

namespace runner {

class PauseReplay;

class WatchPlayer {
public:
    static constexpr int kSpeeds[] = {1, 2, 4};

    // `resources` draw the level (the window's art) or not (headless); a
    // run with no levels is the caller's error (WatchedRun refuses one).
    WatchPlayer(proof::WatchedRun run, std::shared_ptr<const Scenes::GameResources> resources);
    ~WatchPlayer();
    WatchPlayer(const WatchPlayer&) = delete;
    WatchPlayer& operator=(const WatchPlayer&) = delete;

    static constexpr int kTicksASecond = 60;
    // A cleared level with one after it goes on to that one by itself after
    // this many ticks of the watcher's clock (a paused replay waits).
    static constexpr int kNextLevelAfterTicks = 2 * kTicksASecond;

    // One tick of the watcher's clock: the level's next 0 (paused), 1, 2 or
    // 4 frames. Once the level has reached its proof's end the field stays
    // as it ended; its end dialog goes on showing at 1x, and when the run
    // goes on, the next level starts kNextLevelAfterTicks later.
    void Tick();
    // Ticks left before the next level starts by itself; -1 while the level
    // plays and after the run's last one.
    int TicksToNextLevel() const;

    bool paused() const { return paused_; }
    void SetPaused(bool paused) { paused_ = paused; }
    int speed() const { return speed_; }
    // 1, 2 or 4; anything else is ignored.
    void SetSpeed(int speed);
    // On to the next level, as the run went on; false on the last one.
    bool NextLevel();
    bool HasNextLevel() const { return index_ + 1 < run_.levels.size(); }

    const proof::WatchedRun& run() const { return run_; }
    const proof::WatchedLevel& level() const { return run_.levels[index_]; }
    engine::Engine& engine() { return *engine_; }
    // The level's frames played so far, and whether it has reached its end.
    uint32_t frame() const { return frame_; }
    bool levelOver() const { return over_; }
    // The level's state as it was in its last frame (once over), as the
    // verifier prints it.
    const nlohmann::ordered_json& endState() const { return endState_; }

    // Pumped after each step (the window's sound); null: nothing heard.
    void SetAudio(engine::AudioDevice* audio) { audio_ = audio; }

private:
    void Load();
    void StepLevel();

    proof::WatchedRun run_;
    std::shared_ptr<const Scenes::GameResources> resources_;
    size_t index_ = 0;
    std::unique_ptr<engine::Engine> engine_;
    InputScript script_;
    PauseReplay* pauses_ = nullptr;
    int64_t framesBeforeLevel_ = 0;
    uint32_t frame_ = 0;
    bool over_ = false;
    int ticksOver_ = 0;  // unpaused ticks since the level ended
    bool paused_ = false;
    int speed_ = 1;
    nlohmann::ordered_json endState_;
    engine::AudioDevice* audio_ = nullptr;
};

}  // namespace runner
