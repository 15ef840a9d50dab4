#include "runner/RunRecorder.h"

#include "Scenes/GameLevelScene.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/playfield/ScoreManager.h"
#include "Scripts/runs/RunManager.h"
#include "runner/InputScript.h"

namespace runner {

RunRecorder::~RunRecorder() {
    if (hooked_)
        if (RunManager* runs = RunManager::_instance.get()) runs->levelProof = nullptr;
}

void RunRecorder::Hook() {
    RunManager* runs = RunManager::_instance.get();
    if (!runs || hooked_) return;
    runs->levelProof = [this] { return LevelSoFar(); };
    hooked_ = true;
}

void RunRecorder::Begin() {
    recording_ = true;
    unprovable_ = false;
    wasPaused_ = false;
    pending_.reset();
    started_ = false;
    frame_ = 0;
    input_.Clear();
    level_ = proof::LevelProof{};
    // Where the level starts: the curtain it opens behind. Its clock needs no
    // record, as the level scene's load restarts the game clock at 0.
    if (const CurtainsController* c = CurtainsController::_instance.get(); c && c->gameObject().activeInHierarchy())
        level_.curtainCutOff = c->cutOff();
}

void RunRecorder::BeforeStep(engine::Engine& engine) {
    Hook();
    // The level scene loads in this step: its frame 1.
    if (engine.pendingScene() == Scenes::kGameLevel) {
        Begin();
    } else if (recording_ && (engine.sceneLoadPending() || engine.activeScene() != Scenes::kGameLevel)) {
        recording_ = false;  // left for another scene
        return;
    }
    if (!recording_) return;
    if (frame_ == 1 && !started_) {
        // Frame 1 built the level: its settings, its seed and the score it started from.
        started_ = true;
        const LevelSettingsManager* s = LevelSettingsManager::_instance.get();
        const RunManager* runs = RunManager::_instance.get();
        const ScoreManager* score = ScoreManager::_instance.get();
        if (!s || !runs || !runs->levelSeed() || !score || score->TotalScore < 0) {
            recording_ = false;
            return;
        }
        level_.virusLevel = static_cast<uint8_t>(GameFieldController::RoundHalfEven(static_cast<double>(s->_virusLevel)));
        level_.speed = static_cast<uint8_t>(s->_speedLevel);
        level_.sixColours = s->_is6TypesEnabled;
        level_.repeatDelayMs = static_cast<uint16_t>(s->_repeatDelayMs);
        level_.repeatIntervalMs = static_cast<uint16_t>(s->_repeatIntervalMs);
        level_.turnBack = s->_turnBackEnabled;
        level_.hardDrop = s->_hardDropEnabled;
        level_.seed = *runs->levelSeed();
        level_.startScore = static_cast<uint32_t>(score->TotalScore);
    }
    // The pause panel stopped the game in the frame just stepped (before the
    // pill moved, as its buttons and key come first), or let it go again.
    RecordPending(engine.timeScale() == 0);
    if (frame_ >= proof::kMaxFrames) {
        recording_ = false;
        return;
    }
    ++frame_;
    pending_ = SampleActions(engine.input());
}

void RunRecorder::RecordPending(bool pausedAfter) {
    if (pending_) {
        uint8_t actions = *pending_;
        // The press that closed the panel was the panel's (it uses the frame's presses): the pill never saw it.
        if (wasPaused_ && !pausedAfter) actions &= static_cast<uint8_t>(~(kRotate | kTurnBack | kDrop));
        input_.Record(frame_, static_cast<uint8_t>(actions | (pausedAfter ? proof::kPausedBit : 0)));
        wasPaused_ = pausedAfter;
    }
    pending_.reset();
}

std::optional<proof::LevelProof> RunRecorder::LevelSoFar() {
    if (!recording_ || !started_) return std::nullopt;
    recording_ = false;  // the level ends here, in the frame being stepped
    RecordPending(false);
    // The Controls screen (behind the pause panel) changed what later pills play with.
    if (const LevelSettingsManager* s = LevelSettingsManager::_instance.get())
        unprovable_ = unprovable_ || s->_repeatDelayMs != level_.repeatDelayMs || s->_repeatIntervalMs != level_.repeatIntervalMs ||
                      s->_turnBackEnabled != level_.turnBack || s->_hardDropEnabled != level_.hardDrop;
    if (unprovable_) return std::nullopt;
    proof::LevelProof p = level_;
    p.frames = frame_;
    p.input = input_.changes();
    return p;
}

}  // namespace runner
