/*
 * Sets up a game level on an engine and plays it frame by frame. PrepareLevel seeds the engine,
 * builds the settings and leaves a component that survives the scene load to fill in the field.
 * RunLevel then alternates FrameDriver::BeforeStep, which sets and records a frame's input, with
 * Engine::Step, which plays it. Call PrepareLevel before RunLevel when the level is to come from
 * LevelOptions.
 */
#include "runner/HeadlessRunner.h"

#include "Scenes/GameLevelScene.h"
#include "Scenes/LevelScreen.h"
#include "Scenes/OnlineSetup.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/playfield/ScoreManager.h"
#include "runner/Autoplayer.h"
#include "runner/RunRecorder.h"
#include "runner/UiScript.h"

namespace runner {
namespace {

// Hands the layout and pill list to the field as the level scene builds it.
class LevelSetup : public engine::Component {
public:
    LevelSetup() { needsUpdate_ = false; }
    LevelOptions options;
    // Does nothing in a scene without a GameField. prepareField runs last, so it can override the
    // layout and pills set here.
    void OnLevelWasLoaded(const std::string&) override {
        engine::GameObject* obj = engine().FindWithTag("GameField");
        auto* field = obj ? obj->GetComponent<GameFieldController>() : nullptr;
        if (!field) return;
        field->_layout = options.layout;
        field->_pillColours = options.pills;
        if (ScoreManager* score = ScoreManager::_instance.get(); score && options.startScore != 0)
            score->TotalScore = options.startScore;
        if (options.prepareField) options.prepareField(*field);
    }
};

}  // namespace

// Returns the engine's frame count before the level's first step. Taken as framesBeforeLevel, it
// numbers level frames from 1: with 5 returned, the next step is app frame 6 and level frame 1.
int64_t PrepareLevel(engine::Engine& engine, const LevelOptions& level,
                     std::shared_ptr<const Scenes::GameResources> resources) {
    // Seeded first, so random draws in the steps below come from the level's seed too.
    engine.SeedRandom(level.seed);
    if (!resources) resources = Scenes::LoadResources(Scenes::ResourceOptions::Headless());
    Scenes::RegisterScenes(engine, resources);
    LevelSettingsManager& settings = Scenes::CreateLevelSettings(engine, level.level, level.speed, level.sixColours,
                                                                 resources->preferences.get());
    if (level.timing) settings.SetRepeatTiming(level.timing->delayMs, level.timing->intervalMs);
    // The options can switch these two on but never off.
    settings._turnBackEnabled = settings._turnBackEnabled || level.turnBack;
    settings._hardDropEnabled = settings._hardDropEnabled || level.hardDrop;
    if (level.online) Scenes::CreateOnlineManager(engine, *resources);
    if (level.curtainCover || level.curtainCutOff) {
        engine::GameObject& curtain = Scenes::BuildCurtain(engine, Scenes::CurtainStart::Closed);
        if (level.curtainCutOff) Scenes::SetCurtainCutOff(curtain, *level.curtainCutOff);
    }
    // A level an older game recorded began on the app's running clock.
    if (level.startClock > 0) engine.StartNextSceneClockAt(level.startClock);
    engine::GameObject& setup = engine.CreateObject("LevelSetup");
    // Must outlive the load requested below, or its OnLevelWasLoaded would not run for the level.
    engine.DontDestroyOnLoad(&setup);
    setup.AddComponent<LevelSetup>().options = level;
    engine.LoadScene(Scenes::kGameLevel);
    return static_cast<int64_t>(engine.frameCount());
}

// Writes the time scale only when the pause state changes, so a scale set elsewhere stands in
// between.
void PauseReplay::Update() {
    if (next_ == paused_) return;
    paused_ = next_;
    engine().SetTimeScale(paused_ ? 0.0f : 1.0f);
}

PauseReplay& AddPauseReplay(engine::Engine& engine) {
    engine::GameObject& obj = engine.CreateObject("PauseReplay");
    engine.DontDestroyOnLoad(&obj);
    return obj.AddComponent<PauseReplay>();
}

bool LevelEnded() {
    auto* ui = InGameUIManager::_instance.get();
    return ui && (ui->IsLevelCompleteUIShowed() || ui->IsLevelFailedUIShowed());
}

// run_ is a copy, because BeforeStep may rewrite its framesBeforeLevel.
FrameDriver::FrameDriver(const RunOptions& run) : run_(run) {
    if (run_.autoplay) bot_ = std::make_unique<Autoplayer>();
    if (run_.recordRuns) runs_ = std::make_unique<RunRecorder>();
}

FrameDriver::~FrameDriver() = default;

void FrameDriver::BeforeStep(engine::Engine& engine) {
    // The frame about to be stepped, not the last one finished.
    const int64_t appFrame = static_cast<int64_t>(engine.frameCount()) + 1;
    if (run_.ui) run_.ui->Apply(appFrame, engine);
    if (run_.levelFramesFromLoad && !levelSeen_) {
        if (engine.activeScene() != Scenes::kGameLevel) {
            if (runs_) runs_->BeforeStep(engine);
            return;
        }
        levelSeen_ = true;
        // If app frame 100 loaded the level, this first runs for 101 and stores 99, so 101 becomes
        // level frame 2.
        run_.framesBeforeLevel = appFrame - 2;  // the frame that loaded the level was its frame 1
    }
    const int64_t frame = appFrame - run_.framesBeforeLevel;
    if (run_.script) run_.script->Apply(frame, engine.input());
    if (run_.pauses && run_.script) run_.pauses->SetNext(run_.script->ActionsAt(frame) & proof::kPausedBit);
    if (bot_) bot_->Drive(engine);
    // After everything that sets this frame's input: the proof holds what the level saw.
    if (runs_) runs_->BeforeStep(engine);
    if (run_.recorder || run_.proofRecorder) {
        // Sampled after script and player have both acted, so the recorders get their combined
        // input.
        const uint8_t actions = SampleActions(engine.input());
        if (run_.recorder) {
            if (const LevelSettingsManager* s = LevelSettingsManager::_instance.get())
                run_.recorder->SetTiming({s->_repeatDelayMs, s->_repeatIntervalMs});
            run_.recorder->Record(frame, actions);
        }
        // Frames before the level number zero or less, and a negative one would wrap in the
        // unsigned cast.
        if (run_.proofRecorder && frame > 0) run_.proofRecorder->Record(static_cast<uint32_t>(frame), actions);
    }
}

// Returns the steps taken, counting the one that ended the level.
int64_t RunLevel(engine::Engine& engine, const RunOptions& run) {
    FrameDriver driver(run);
    int64_t stepped = 0;
    while (stepped < run.frames) {
        driver.BeforeStep(engine);
        engine.Step(run.dt);
        // Unscaled time keeps the audio moving while a replayed pause holds the time scale at 0.
        if (run.audio) run.audio->Pump(engine.unscaledDeltaTime());
        ++stepped;
        if (run.untilEnd && LevelEnded()) break;
    }
    return stepped;
}

}  // namespace runner
