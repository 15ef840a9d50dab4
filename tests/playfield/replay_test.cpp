// Determinism: the same seed and input give the same game, a recording
// replays exactly, and the built-in player clears low levels.
#include <gtest/gtest.h>

#include <functional>

#include "LevelFixture.h"
#include "runner/LevelState.h"

namespace {
nlohmann::ordered_json Play(uint64_t seed, float level, int speed, int64_t frames, bool autoplay,
                            const runner::InputScript* script, runner::InputRecorder* recorder,
                            bool untilEnd = false) {
    runner::LevelOptions o;
    o.seed = seed;
    o.level = level;
    o.speed = speed;
    testsupport::HeadlessLevel headless;
    headless.Prepare(o);
    runner::RunOptions run = headless.Options(frames);
    run.autoplay = autoplay;
    run.script = script;
    run.recorder = recorder;
    run.untilEnd = untilEnd;
    headless.Play(run);
    return headless.State();
}
}  // namespace

TEST(Replay, ARecordedRunReplaysToTheSameState) {
    runner::InputRecorder recorder;
    const auto original = Play(11, 6, 2, 60 * 90, true, nullptr, &recorder);
    runner::InputScript script;
    ASSERT_EQ(script.Parse(recorder.Text()), "");
    const auto replay = Play(11, 6, 2, 60 * 90, false, &script, nullptr);
    EXPECT_EQ(original.dump(), replay.dump());
    EXPECT_GT(original["score"].get<int>(), 0);  // the run did something worth replaying
}

TEST(Replay, QuickTapsFromTheDeviceRecordAndReplayExactly) {
    // Device events come in between frames, several presses at a time; the
    // recording holds what each frame took, so the replay needs no device.
    runner::InputRecorder recorder;
    runner::LevelOptions o;
    o.seed = 5;
    o.level = 2;
    o.speed = 2;
    testsupport::HeadlessLevel headless;
    headless.Prepare(o);
    engine::Engine& e = *headless.engine;
    runner::RunOptions run = headless.Options(0);  // stepped below, not by the runner
    run.recorder = &recorder;
    runner::FrameDriver driver(run);
    const int64_t frames = 60 * 40;
    for (int64_t f = 1; f <= frames; ++f) {
        engine::Input& in = e.input();
        if (f % 23 == 0) {
            for (int i = 0; i < 3; ++i) {
                in.SetAction(engine::GameAction::Turn, true);
                in.SetAction(engine::GameAction::Turn, false);
            }
        }
        if (f % 41 == 0) {
            const engine::GameAction side = f % 82 == 0 ? engine::GameAction::MoveLeft : engine::GameAction::MoveRight;
            in.SetAction(side, true);
            in.SetAction(side, false);
        }
        if (f % 67 == 0) {
            in.SetAction(engine::GameAction::SoftDrop, true);
            in.SetAction(engine::GameAction::SoftDrop, false);
        }
        driver.BeforeStep(e);
        e.Step(run.dt);
    }
    const auto original = headless.State();
    runner::InputScript script;
    ASSERT_EQ(script.Parse(recorder.Text()), "");
    const auto replay = Play(5, 2, 2, frames, false, &script, nullptr);
    EXPECT_EQ(original.dump(), replay.dump());
    EXPECT_NE(recorder.Text().find(" rotate"), std::string::npos);
}

uint64_t Fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ULL;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ULL;
    return h;
}

TEST(Replay, StateAfterAFixedSeedAndBotIsPinned) {
    // Any change to the rules, the random source, the frame order or the bot
    // shows up here; when a change is meant, update the constant with it.
    const std::string dump = Play(42, 8, 3, 60 * 60, true, nullptr, nullptr).dump();
    EXPECT_EQ(dump, Play(42, 8, 3, 60 * 60, true, nullptr, nullptr).dump());
    EXPECT_EQ(Fnv1a(dump), 9527245813451245190ULL) << dump;
}

TEST(Autoplay, ClearsLowLevels) {
    for (float level : {0.0f, 2.0f}) {
        for (uint64_t seed : {1u, 2u, 3u}) {
            const auto s = Play(seed, level, 2, 60 * 60 * 15, true, nullptr, nullptr, true);
            EXPECT_TRUE(s["complete"]) << "level " << level << " seed " << seed << "\n" << s.dump();
        }
    }
}
