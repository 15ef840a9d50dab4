#include "runner/WatchPlayer.h"

#include <algorithm>

#include "runner/HeadlessRunner.h"
#include "runner/LevelState.h"
#include "runner/ProofReplay.h"

namespace runner {
namespace {

constexpr float kStep = 1.0f / 60.0f;

}  // namespace

WatchPlayer::WatchPlayer(proof::WatchedRun run, std::shared_ptr<const Scenes::GameResources> resources)
    : run_(std::move(run)), resources_(std::move(resources)) {
    Load();
}

WatchPlayer::~WatchPlayer() {
    if (engine_) engine_->Quit();
}

void WatchPlayer::SetSpeed(int speed) {
    if (std::find(std::begin(kSpeeds), std::end(kSpeeds), speed) != std::end(kSpeeds)) speed_ = speed;
}

bool WatchPlayer::NextLevel() {
    if (!HasNextLevel()) return false;
    ++index_;
    Load();
    return true;
}

// The level set up as ProofReplay's Replay sets it, in a new engine.
void WatchPlayer::Load() {
    if (engine_) engine_->Quit();
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    engine_->MakeCurrent();
    const proof::LevelProof& p = level().proof;
    std::vector<std::pair<int64_t, uint8_t>> changes;
    changes.reserve(p.input.size());
    for (const proof::InputChange& c : p.input) changes.emplace_back(c.frame, c.actions);
    script_ = InputScript();
    script_.SetChanges(changes);
    const bool paused = std::any_of(p.input.begin(), p.input.end(),
                                    [](const proof::InputChange& c) { return c.actions & proof::kPausedBit; });
    pauses_ = paused ? &AddPauseReplay(*engine_) : nullptr;
    framesBeforeLevel_ = PrepareLevel(*engine_, OptionsFor(LevelOf(p)), resources_);
    frame_ = 0;
    over_ = false;
    ticksOver_ = 0;
    endState_ = nlohmann::ordered_json();
}

void WatchPlayer::StepLevel() {
    engine::Engine& e = *engine_;
    e.MakeCurrent();
    const int64_t f = static_cast<int64_t>(e.frameCount()) + 1 - framesBeforeLevel_;
    // Whatever reached this engine's input (a key, a tap) is not the proof's:
    // the input is made again as the proof alone leaves it after frame f - 1
    // (its holds, no press pending), then frame f's changes go in, as in the verifier.
    e.input().Reset();
    script_.Apply(over_ ? 0 : f - 1, e.input());
    e.input().EndFrame();
    if (!over_) {
        script_.Apply(f, e.input());
        if (pauses_) pauses_->SetNext(script_.ActionsAt(f) & proof::kPausedBit);
    }
    e.Step(kStep);
    if (audio_) audio_->Pump(e.unscaledDeltaTime());
    if (over_) return;
    ++frame_;
    if (LevelEnded() || frame_ >= level().proof.frames) {
        over_ = true;
        endState_ = LevelStateJson(e);
    }
}

void WatchPlayer::Tick() {
    if (paused_) return;
    if (TicksToNextLevel() == 0) NextLevel();
    const int steps = over_ ? 1 : speed_;
    for (int i = 0; i < steps; ++i) StepLevel();
    if (over_) ++ticksOver_;
}

int WatchPlayer::TicksToNextLevel() const {
    if (!over_ || !HasNextLevel()) return -1;
    return std::max(kNextLevelAfterTicks - ticksOver_, 0);
}

}  // namespace runner
