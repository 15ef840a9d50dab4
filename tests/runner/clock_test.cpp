// The game clock and levels: a level plays frame for frame the same however
// long the app has run before it, and a proof an older game recorded on its
// running clock still replays on that clock.
#include <gtest/gtest.h>

#include "Scripts/persistence/Base64.h"
#include "Scripts/proof/LevelProof.h"
#include "runner/HeadlessRunner.h"
#include "runner/LevelState.h"
#include "runner/ProofReplay.h"

namespace {

constexpr double kMonth = 31.0 * 24 * 3600;  // as far in as an older game's proofs went

struct Played {
    int64_t frames = 0;
    std::string state;
};

// Plays the level to its end (or `frames`) on an engine whose clock has run `clock` seconds.
Played PlayAt(double clock, float level, int speed, const char* script, int64_t frames) {
    engine::Engine e;
    e.StartClockAt(clock);
    runner::LevelOptions o;
    o.level = level;
    o.speed = speed;
    o.seed = 2029;
    runner::InputScript input;
    EXPECT_EQ(input.Parse(script), "");
    runner::RunOptions run;
    run.frames = frames;
    run.untilEnd = true;
    run.script = &input;
    run.framesBeforeLevel = runner::PrepareLevel(e, o);
    Played p;
    p.frames = runner::RunLevel(e, run);
    p.state = runner::LevelStateJson(e).dump();
    e.Quit();
    return p;
}

TEST(LevelClock, ALevelPlaysTheSameFramesAMonthIntoTheApp) {
    struct Case {
        const char* name;
        float level;
        int speed;
        const char* script;
        int64_t frames;
    };
    // Speed 1 falls every 0.8 s, exactly 48 frames (speed 3 every 0.3 s, 18):
    // ties that float timers decide by how far the clock has run, and a month
    // in their grain is a quarter of a second. Without input the level runs
    // to its failure; the script's level is compared after a while.
    const Case cases[] = {
        {"no input, speed 1", 0, 1, "", proof::kMaxFrames},
        {"no input, speed 2", 4, 2, "", proof::kMaxFrames},
        {"no input, speed 3", 10, 3, "", proof::kMaxFrames},
        {"short script, speed 1", 2, 1,
         "30-40 left\n60 rotate\n90-200 down\n260-300 right\n320 rotate\n330 rotate\n400-460 down\n", 1500},
        {"short script, speed 3", 6, 3, "timing 150 60\n20-90 right\n100 rotate\n130-150 down\n200-260 left\n", 1500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Played first = PlayAt(0, c.level, c.speed, c.script, c.frames);
        const Played late = PlayAt(kMonth, c.level, c.speed, c.script, c.frames);
        EXPECT_EQ(late.frames, first.frames);
        EXPECT_EQ(late.state, first.state);
        if (c.frames == proof::kMaxFrames) {
            EXPECT_LT(first.frames, c.frames);  // it reached its end
        }
    }
}

// A level an older game recorded 80,000 s (22 hours) into the app, when its
// clock ran on across scenes: level 3, speed 2, behind the curtain, a few
// moves, failed at frame 1,862 with 80 points.
constexpr const char* kOlderGamesProof =
    "UEZMUAIBACQDAh0AAAAAAAAAAAAAAFAAAABGBwAAAAB4AAAAAAAAiPNAMzNzvwgoAQgAFggBADsCFAAyBDwA";

TEST(LevelClock, AnOlderGamesProofReplaysOnTheClockItCarries) {
    const auto bytes = Base64::Decode(kOlderGamesProof);
    ASSERT_TRUE(bytes);
    const proof::Decoded d = proof::Decode(std::string(bytes->begin(), bytes->end()));
    ASSERT_TRUE(d.proof) << d.error;
    const proof::LevelProof& p = *d.proof;
    EXPECT_EQ(p.startClock, 80000);
    EXPECT_EQ(p.end, proof::End::Failed);
    EXPECT_EQ(p.frames, 1862u);
    EXPECT_EQ(p.endScore, 80u);
    const runner::Verdict v = runner::Verify(p);
    EXPECT_TRUE(v.accepted) << v.reason;
    // Its clock is what makes it exact: begun at 0, as this game begins every
    // level, the same moves end elsewhere.
    proof::LevelProof atZero = p;
    atZero.startClock = 0;
    const runner::Verdict zero = runner::Verify(atZero);
    EXPECT_FALSE(zero.accepted);
    EXPECT_EQ(zero.replay.end, proof::End::None);  // not yet over at the proof's last frame
}

}  // namespace
