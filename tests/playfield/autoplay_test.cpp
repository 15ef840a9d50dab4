// The built-in player finishes what it starts: a lone virus high up over an
// empty column is reached and cleared, and a level it cannot win ends lost
// rather than playing on for ever.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "Scripts/level_screen/InGameUIManager.h"
#include "runner/Autoplayer.h"

namespace {

// About eleven minutes of play at 60 frames a second.
constexpr int64_t kBound = 40000;

bool Cleared() {
    const InGameUIManager* ui = InGameUIManager::_instance.get();
    return ui && ui->IsLevelCompleteUIShowed();
}

bool Lost() {
    const InGameUIManager* ui = InGameUIManager::_instance.get();
    return ui && ui->IsLevelFailedUIShowed();
}

struct LoneVirus {
    const char* name;
    const char* layout;  // "" for the level's own random field
    float level;
    int speed;
    uint64_t seed;
};

class LoneVirusHighUp : public testing::TestWithParam<LoneVirus> {};

TEST_P(LoneVirusHighUp, IsCleared) {
    const LoneVirus& c = GetParam();
    Level level(c.layout, "", c.level, c.speed, false, c.seed);
    level.autoplay = true;
    const int64_t frames = level.RunUntilEnd(kBound);
    EXPECT_TRUE(Cleared()) << "after " << frames << " frames: " << level.state().dump();
    EXPECT_LT(frames, kBound);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LoneVirusHighUp,
    testing::Values(
        // Fields the player used to play on under for the whole hour, each with
        // a virus high up over an empty column: one yellow over the spawn column,
        LoneVirus{"OverTheSpawnColumn",
                  "........\n........\n........\n........\n"
                  "........\n........\n...y....\n........\n"
                  "........\n........\n........\n........\n"
                  "........\n..YYB...\n..RYB...\n..RBBB..\n",
                  0, 1, 1},
        // one blue under a yellow half, at the wall,
        LoneVirus{"UnderAHalfAtTheWall",
                  "........\n........\n........\n........\n"
                  "........\n........\nY.......\nb.......\n"
                  "........\n........\n........\n........\n"
                  "YY.....Y\nBB....YB\nBB.YR.BB\nBB.YR.RY\n",
                  0, 3, 3},
        // one blue in the spawn column beside a tall stack.
        LoneVirus{"BesideAStack",
                  "........\n........\n........\n........\n"
                  "........\n........\n...b....\n........\n"
                  "........\n........\nR.......\nB.......\n"
                  "B.....B.\nB...YYRY\nYBB.RBRR\nYBB.RYRR\n",
                  0, 3, 1},
        // The level that played on for an hour, from its start.
        LoneVirus{"TheLevelThatNeverEnded", "", 0, 2, 101102637588169}),
    [](const testing::TestParamInfo<LoneVirus>& param) { return std::string(param.param.name); });

// A red virus and pills that never hold red: the level cannot be won, so the
// player gives it up and the field fills, instead of playing on for ever.
TEST(Autoplay, ALevelItCannotWinIsLost) {
    std::string pills;
    for (int i = 0; i < 2000; ++i) pills += i % 4 == 0 ? "BY," : i % 4 == 1 ? "YB," : i % 4 == 2 ? "BB," : "YY,";
    pills.pop_back();
    Level level(Bottom({"...r...."}), pills, 0, 3, false, 5);
    level.autoplay = true;
    const int64_t frames = level.RunUntilEnd(kBound);
    EXPECT_TRUE(Lost()) << "after " << frames << " frames: " << level.state().dump();
    EXPECT_GE(frames, static_cast<int64_t>(runner::Autoplayer::kGiveUpAfterFrames));
}

}  // namespace
