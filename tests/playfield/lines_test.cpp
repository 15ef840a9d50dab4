// Matching, clearing, scoring and cascades, each from a tiny layout and a pill list.
#include <gtest/gtest.h>

#include "LevelFixture.h"

namespace {

struct Outcome {
    int score;
    std::vector<std::string> bottomRows;  // top first, as many as given
    bool complete;
};

struct LineCase {
    const char* name;
    std::string layout;
    const char* pills;
    Outcome want;
};

class LineTest : public ::testing::TestWithParam<LineCase> {};

std::string Rows(const Level& lv, size_t n) {
    std::string out;
    for (int y = static_cast<int>(n) - 1; y >= 0; --y) out += lv.row(y) + "\n";
    return out;
}

}  // namespace

TEST_P(LineTest, ClearsAndScoresAsTheRulesSay) {
    const LineCase& c = GetParam();
    Level lv(c.layout, c.pills);
    lv.RunUntilEnd(60 * 60);
    EXPECT_EQ(lv.state()["score"], c.want.score);
    EXPECT_EQ(lv.state()["complete"], c.want.complete);
    std::string want;
    for (auto& r : c.want.bottomRows) want += r + "\n";
    EXPECT_EQ(Rows(lv, c.want.bottomRows.size()), want);
}

// The pill drops straight down from the spawn cells (columns 3 and 4).
INSTANTIATE_TEST_SUITE_P(
    Rules, LineTest,
    ::testing::Values(
        // The first half completes a column of three red viruses: 3 kills,
        // (10 + 300) x 3; the lone blue half then falls to the floor.
        LineCase{"vertical_through_three_viruses", Bottom({"...r....", "...r....", "...r...."}), "RB",
                 {930, {"........", "........", "....B..."}, true}},
        // A one-colour pill completes a row: the first check passes over the
        // second half, whose own check removes it: 210 x 2 + 10 x 2.
        LineCase{"row_with_second_half_removed_by_its_own_check", Bottom({"..b..b.."}), "BB",
                 {440, {"........"}, true}},
        // The row through the first half passes over the second half; the
        // second half's column then clears with it: 210 x 2 + 310 x 5.
        LineCase{"second_half_passed_over_then_its_column",
                 Bottom({".rr.....", "....r...", "....r...", "....r..."}), "RR",
                 {1970, {"........", "........", "........", "........"}, true}},
        // Red shared with purple and orange viruses and a red half: all four clear.
        LineCase{"colour_shared_with_mixed_viruses", Bottom({"oRp....."}), "RY",
                 {440, {"....Y..."}, true}},
        // Red, purple, blue, blue from the red half is a run of two: nothing clears.
        LineCase{"shared_colour_is_tested_against_the_origin_only", Bottom({"BBp....."}), "RB",
                 {0, {"BBpRB..."}, false}},
        // A cross through the origin clears both arms in one check: 6 kills.
        LineCase{"cross_clears_both_arms", Bottom({"rrr.....", "...r....", "...r....", "...r...."}), "RB",
                 {3660, {"........", "........", "........", "....B..."}, true}},
        // A clearing of two kills, then the lone half falls and clears a row
        // with one more kill in the same turn: 220 x 2, then 130 x 3.
        LineCase{"cascade_chain_multiplier", Bottom({"...R....", "...r....", "...r.yYY"}), "RY",
                 {830, {"........", "........", "........"}, true}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(Lines, ThreeInAllDoNotClear) {
    Level lv(Bottom({"...r....", "...r...."}), "RB,YY,YY");
    lv.Run(60 * 20);
    EXPECT_EQ(lv.state()["score"], 0);
    EXPECT_EQ(lv.row(2).substr(3, 2), "RB");
}

TEST(Lines, ClearingHalvesOnlyPlaysTheLineSoundAndScoresTimesOne) {
    // Three red halves and the pill's red half: no virus, so x1 x speed 2.
    Level lv(Bottom({"...R....", "...R....", "...R...b"}), "RB,YY,YY", 0, 2);
    lv.Run(60 * 12);
    EXPECT_EQ(lv.state()["score"], 40 * 1 * 2);
}

TEST(Lines, KillingThreeAtOnceShortensTheFallIntervalOnce) {
    Level lv(Bottom({"...r....", "...r....", "...r...."}), "RB");
    lv.RunUntilEnd(60 * 60);
    EXPECT_FLOAT_EQ(lv.field()._fallTime, 0.8f - 0.3f / 84.0f);
}

TEST(Lines, KillEffectsLastOneSecondAndEmptiedPillsDisappear) {
    Level lv(Bottom({"..b..b..", "r..yy..."}), "BB");
    engine::ObjectRef firstPill;
    int effects = -1;
    for (int i = 0; i < 60 * 30; ++i) {
        lv.Run(1);
        GameFieldController& f = lv.field();
        if (!firstPill && f._currentPill) firstPill = f._currentPill;
        if (lv.state()["score"] != 0) {
            effects = 0;
            for (engine::GameObject* o : lv.engine->objects())
                if (o->name.rfind("Kill", 0) == 0) ++effects;
            break;
        }
    }
    EXPECT_EQ(effects, 4);  // two viruses and the first half; the second goes by its own check
    lv.Run(2);
    EXPECT_FALSE(firstPill.alive());  // both halves gone: the pill object goes the next frame
    lv.Run(60);
    int left = 0;
    for (engine::GameObject* o : lv.engine->objects())
        if (o->name.rfind("Kill", 0) == 0) ++left;
    EXPECT_EQ(left, 0);
}
