// A run played through the whole app, as the window plays it: from the start
// screen through the curtain into a level, each level recorded as it is
// played and replayed by the verifier to the same end.
#include <gtest/gtest.h>

#include <algorithm>

#include "Scenes/GameLevelScene.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/runs/RunManager.h"
#include "runner/HeadlessRunner.h"
#include "runner/LevelState.h"
#include "runner/ProofReplay.h"
#include "runner/UiScript.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"

namespace {

struct App {
    std::shared_ptr<const Scenes::GameResources> resources;
    engine::Engine engine;
    runner::UiScript ui;
    std::unique_ptr<runner::FrameDriver> driver;

    explicit App(const std::string& script) {
        Scenes::ResourceOptions ro = Scenes::ResourceOptions::Headless();
        ro.runs = true;
        resources = Scenes::LoadResources(ro);
        Scenes::RegisterScenes(engine, resources);
        engine.SeedRandom(4);
        engine.LoadScene(Scenes::kStartScene);
        EXPECT_EQ(ui.Parse(script), "");
        runner::RunOptions run;
        run.ui = &ui;
        run.autoplay = true;
        run.recordRuns = true;
        driver = std::make_unique<runner::FrameDriver>(run);
    }
    ~App() { engine.Quit(); }

    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) {
            driver->BeforeStep(engine);
            engine.Step(1.0f / 60.0f);
        }
    }
    // Steps until the run keeps `levels` proofs (or a limit); false at the limit.
    bool PlayUntilKept(size_t levels, int limit = 40000) {
        for (int i = 0; i < limit; ++i) {
            driver->BeforeStep(engine);
            engine.Step(1.0f / 60.0f);
            const RunManager* runs = RunManager::_instance.get();
            if (runs && runs->run() && runs->run()->levels.size() >= levels) return true;
        }
        return false;
    }
    const proof::GameRun& Run() const { return *RunManager::_instance->run(); }
};

proof::LevelProof Decoded(const proof::KeptLevel& kept) {
    proof::Decoded d = proof::Decode(kept.proof);
    EXPECT_TRUE(d.proof) << d.error;
    return d.proof.value_or(proof::LevelProof{});
}

const char* kStartLevelOne =
    "90 click CloseHowToPlayUI\n"
    "400 click OpenStageSettingsUI\n"
    "420 slide VirusLevelBar 1\n"
    "440 click GetSettingsAndLoadLevel\n";

TEST(RunRecording, LevelsPlayedThroughTheAppReplayToTheSameEnd) {
    App app(kStartLevelOne);
    ASSERT_TRUE(app.PlayUntilKept(1));
    // The level as the app reached it, one step after its end showed.
    const proof::LevelProof first = Decoded(app.Run().levels[0]);
    EXPECT_EQ(first.virusLevel, 1);
    EXPECT_EQ(first.startScore, 0u);
    EXPECT_EQ(first.end, proof::End::Complete);
    // Begun far into the app's life, behind the curtain of the change of scene,
    // on the clock the level scene restarted.
    EXPECT_GT(app.engine.frameCount(), 400u);
    EXPECT_EQ(first.startClock, 0);
    ASSERT_TRUE(first.curtainCutOff.has_value());
    EXPECT_EQ(app.Run().levels[0].number, 1);
    EXPECT_EQ(app.Run().level, 2);  // a complete level leads on to the next
    EXPECT_TRUE(app.Run().runId.empty());  // no service: played on a local seed

    const runner::Verdict v = runner::Verify(first);
    EXPECT_TRUE(v.accepted) << v.reason;
    EXPECT_EQ(v.replay.score, first.endScore);
    // What the window adds is what makes it exact: without the curtain the level starts sooner.
    proof::LevelProof bare = first;
    bare.curtainCutOff.reset();
    EXPECT_FALSE(runner::Verify(bare).accepted);
    // And the clock: on a clock run on from the start screen, as an older game's, float times round otherwise.
    proof::LevelProof ranOn = first;
    ranOn.startClock = 41.25;
    EXPECT_FALSE(runner::Verify(ranOn).accepted);

    // Next level: the score carries on, and the level replays on its own seed.
    app.ui = {};
    ASSERT_EQ(app.ui.Parse(std::to_string(app.engine.frameCount() + 30) + " click NextLevelButton\n"), "");
    ASSERT_TRUE(app.PlayUntilKept(2));
    const proof::LevelProof second = Decoded(app.Run().levels[1]);
    EXPECT_EQ(second.virusLevel, 2);
    EXPECT_EQ(second.startScore, first.endScore);
    EXPECT_NE(second.seed, first.seed);
    const runner::Verdict v2 = runner::Verify(second);
    EXPECT_TRUE(v2.accepted) << v2.reason;
}

TEST(RunRecording, ALevelStartedAMonthIntoTheAppPlaysAsOneStartedAtOnce) {
    // The app left on its start screen for a month, then the same clicks: the
    // level's proof, frame for frame, is the one of a fresh start.
    const auto firstProof = [](bool late) {
        App app(kStartLevelOne);
        app.Steps(30);
        if (late) app.engine.StartClockAt(31.0 * 24 * 3600);
        EXPECT_TRUE(app.PlayUntilKept(1));
        return app.Run().levels.empty() ? std::string() : app.Run().levels[0].proof;
    };
    const std::string fresh = firstProof(false), late = firstProof(true);
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(late, fresh);
    proof::KeptLevel kept;
    kept.proof = late;
    const proof::LevelProof p = Decoded(kept);
    EXPECT_EQ(p.startClock, 0);
    EXPECT_TRUE(runner::Verify(p).accepted);
}

TEST(RunRecording, AResumedRunGoesOnWithItsSavedProofs) {
    App app(kStartLevelOne);
    ASSERT_TRUE(app.PlayUntilKept(1));
    const proof::GameRun before = app.Run();
    const uint32_t firstEnd = Decoded(before.levels[0]).endScore;
    // To the menu from the level-end dialog, then Resume: the save the dialog wrote holds the run.
    const uint64_t now = app.engine.frameCount();
    app.ui = {};
    ASSERT_EQ(app.ui.Parse(std::to_string(now + 30) + " click MenuButton\n" + std::to_string(now + 400) + " click Resume\n"), "");
    ASSERT_TRUE(app.PlayUntilKept(2));
    const proof::GameRun& after = app.Run();
    EXPECT_EQ(after.levels[0], before.levels[0]);
    EXPECT_EQ(after.levels[1].number, 2);
    const proof::LevelProof second = Decoded(after.levels[1]);
    EXPECT_EQ(second.startScore, firstEnd);
    EXPECT_EQ(second.virusLevel, 2);
    const runner::Verdict v = runner::Verify(second);
    EXPECT_TRUE(v.accepted) << v.reason;
}

TEST(RunRecording, APausedLevelReplaysWithItsPause) {
    // The pause panel opens and closes in the middle of frames, before the pill moves; the
    // press that closes it is the panel's. The replay pauses where the game did.
    App app(std::string(kStartLevelOne) + "700 click SettingsButton\n760 click CloseButton\n");
    ASSERT_TRUE(app.PlayUntilKept(1));
    const proof::LevelProof p = Decoded(app.Run().levels[0]);
    const auto paused = [](const proof::LevelProof& q) {
        return std::count_if(q.input.begin(), q.input.end(), [](const proof::InputChange& c) { return c.actions & proof::kPausedBit; });
    };
    ASSERT_GT(paused(p), 0);
    const runner::Verdict v = runner::Verify(p);
    EXPECT_TRUE(v.accepted) << v.reason;

    // Without its pause the same input ends elsewhere.
    proof::LevelProof unpaused = p;
    for (auto& c : unpaused.input) c.actions &= static_cast<uint8_t>(~proof::kPausedBit);
    EXPECT_FALSE(runner::Verify(unpaused).accepted);
}

TEST(RunRecording, APauseClosedWithTheTurnKeyReplaysWithoutTheTurn) {
    // Space is the menus' Submit and the pill's Turn: the press that closes the panel is the panel's.
    App app(std::string(kStartLevelOne) + "700 click SettingsButton\n");
    bool pressed = false;
    for (int i = 0; i < 40000 && !(RunManager::_instance && RunManager::_instance->run() &&
                                   !RunManager::_instance->run()->levels.empty());
         ++i) {
        const uint64_t frame = app.engine.frameCount();
        engine::Input& in = app.engine.input();
        if (frame == 760) {
            engine::GameObject* close = app.engine.Find("CloseButton");
            ASSERT_NE(close, nullptr);
            engine::ui::EventSystem::current->SetFocused(close->GetComponent<engine::ui::Button>());
            in.SetKey(engine::Key::Space, true);
            in.SetAction(engine::GameAction::Turn, true);
            pressed = true;
        } else if (frame == 761) {
            in.SetKey(engine::Key::Space, false);
            in.SetAction(engine::GameAction::Turn, false);
        }
        app.driver->BeforeStep(app.engine);
        app.engine.Step(1.0f / 60.0f);
    }
    ASSERT_TRUE(pressed);
    ASSERT_FALSE(app.Run().levels.empty());
    const proof::LevelProof p = Decoded(app.Run().levels[0]);
    const runner::Verdict v = runner::Verify(p);
    EXPECT_TRUE(v.accepted) << v.reason;
}

TEST(RunRecording, ALevelPausedByLeavingTheWindowReplaysWithItsPause) {
    // The window loses the focus between two frames, comes back, and the
    // player closes the panel: the pause is recorded as the key's would be.
    App app(std::string(kStartLevelOne) + "760 click CloseButton\n");
    bool left = false;
    for (int i = 0; i < 40000 && !(RunManager::_instance && RunManager::_instance->run() &&
                                   !RunManager::_instance->run()->levels.empty());
         ++i) {
        const uint64_t frame = app.engine.frameCount();
        if (frame == 700) {
            app.engine.SetFocused(false);
            left = true;
        } else if (frame == 720) {
            app.engine.SetFocused(true);
        }
        app.driver->BeforeStep(app.engine);
        app.engine.Step(1.0f / 60.0f);
        if (frame == 740) {
            ASSERT_EQ(app.engine.timeScale(), 0.0f) << "back in the window, still paused";
        }
    }
    ASSERT_TRUE(left);
    ASSERT_FALSE(app.Run().levels.empty());
    const proof::LevelProof p = Decoded(app.Run().levels[0]);
    ASSERT_TRUE(std::any_of(p.input.begin(), p.input.end(),
                            [](const proof::InputChange& c) { return c.actions & proof::kPausedBit; }));
    const runner::Verdict v = runner::Verify(p);
    EXPECT_TRUE(v.accepted) << v.reason;
}

TEST(RunRecording, ControlsChangedInTheMiddleOfALevelLeaveItWithoutAProof) {
    App app(kStartLevelOne);
    bool changed = false;
    const auto ended = [] {
        const InGameUIManager* ui = InGameUIManager::_instance.get();
        return ui && (ui->IsLevelCompleteUIShowed() || ui->IsLevelFailedUIShowed());
    };
    for (int i = 0; i < 40000 && !ended(); ++i) {
        app.driver->BeforeStep(app.engine);
        app.engine.Step(1.0f / 60.0f);
        // As the Controls screen behind the pause panel does it.
        if (!changed && app.engine.frameCount() == 700) {
            LevelSettingsManager::_instance->SetRepeatTiming(200, 60);
            changed = true;
        }
    }
    ASSERT_TRUE(ended());
    ASSERT_TRUE(changed);
    EXPECT_TRUE(app.Run().levels.empty());
    EXPECT_FALSE(RunManager::_instance->LevelVerifiable());
}

}  // namespace
