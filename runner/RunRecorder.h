#pragma once
// Records each level of a run as it is played (in the window, or a test
// driving the whole app): from the frame the level scene loads, every change
// of input, with what a replay needs to start where the level started (the
// curtain, the controls). The run's keeper asks for the proof
// when the level-end dialog opens.
#include <cstdint>
#include <optional>

#include "Scripts/proof/LevelProof.h"
#include "platform/engine/Engine.h"

namespace runner {

class RunRecorder {
public:
    RunRecorder() = default;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;
    ~RunRecorder();

    // Before each step, after the frame's input is in.
    void BeforeStep(engine::Engine& engine);

    // The level so far as a proof (its end and end score are the caller's);
    // none when no level is recorded or it cannot replay (the controls were
    // changed in the middle of it).
    std::optional<proof::LevelProof> LevelSoFar();

private:
    void Begin();
    void Hook();

    void RecordPending(bool pausedAfter);

    bool recording_ = false;
    bool unprovable_ = false;  // something a replay cannot redo happened (the controls changed)
    bool started_ = false;  // frame 1 stepped: the level's settings are known
    uint32_t frame_ = 0;
    // The frame's actions wait a step: whether the game paused during that
    // frame is known only once it has been stepped.
    std::optional<uint8_t> pending_;
    bool wasPaused_ = false;
    proof::LevelProof level_;
    proof::ProofRecorder input_;
    bool hooked_ = false;
};

}  // namespace runner
