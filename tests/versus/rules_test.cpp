// The match's rules on their own: what a chain sends, where it goes, who wins.
#include <gtest/gtest.h>

#include <set>

#include "Scripts/versus/Attack.h"
#include "Scripts/versus/MatchScore.h"

namespace {

using Steps = std::vector<std::vector<int>>;
// Numbers as they stand in the step lists below; the 0 and 7 of the bad_colour_skipped row are
// deliberately none of these three.
constexpr int R = 1, B = 2, Y = 3;

struct ColourCase {
    const char* name;
    Steps steps;
    std::vector<int> want;
};

class AttackColourTest : public ::testing::TestWithParam<ColourCase> {};

// The rows fix two things: how many halves are sent, steps less one and at most four, and which,
// the first colours once the steps are laid end to end. {R, B}, {Y}, {Y} reads R B Y Y and three
// steps send two, so R and B go. In bad_colour_skipped the 0 and 7 use up no place, so the one
// half sent is R.
TEST_P(AttackColourTest, OneHalfPerStepAfterTheFirstInLineOrder) {
    EXPECT_EQ(versus::AttackColours(GetParam().steps), GetParam().want);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, AttackColourTest,
    ::testing::Values(ColourCase{"no_step", {}, {}},
                      ColourCase{"one_step_sends_nothing", {{R, B}}, {}},
                      ColourCase{"two_steps_send_one", {{Y}, {B}}, {Y}},
                      // Two lines in the first step: the colours go by line, not by step.
                      ColourCase{"three_steps_lines_in_order", {{R, B}, {Y}, {Y}}, {R, B}},
                      ColourCase{"five_steps_send_four", {{R}, {Y}, {B}, {Y}, {B}}, {R, Y, B, Y}},
                      ColourCase{"eight_steps_still_four", {{R}, {R}, {B}, {B}, {Y}, {Y}, {R}, {B}}, {R, R, B, B}},
                      // A colour that is not a half's base type is never sent.
                      ColourCase{"bad_colour_skipped", {{0, 7, R}, {B}}, {R}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(AttackColumns, OneColumnInEachBandLeftToRight) {
    for (int count = 1; count <= 4; ++count) {
        for (uint64_t seed : {1ULL, 2ULL, 99ULL, 0xffffffffffffULL}) {
            for (uint64_t n = 0; n < 20; ++n) {
                const std::vector<int> cols = versus::AttackColumns(seed, n, count, 8);
                ASSERT_EQ(cols.size(), static_cast<size_t>(count));
                for (int i = 0; i < count; ++i) {
                    // Integer division sets the bands: three halves over eight columns get 0-1,
                    // 2-4 and 5-7. The bands do not overlap, so the columns rise from left to
                    // right and no two are equal.
                    EXPECT_GE(cols[i], i * 8 / count) << count << " halves, seed " << seed;
                    EXPECT_LT(cols[i], (i + 1) * 8 / count) << count << " halves, seed " << seed;
                }
                // A second call with the same arguments must agree, so nothing may be carried over
                // from one call to the next.
                EXPECT_EQ(cols, versus::AttackColumns(seed, n, count, 8)) << "the same seed, the same columns";
            }
        }
    }
}

TEST(AttackColumns, EveryColumnOfABandIsUsedAndNothingOutOfRange) {
    std::set<int> seen;
    // With one half the band is the whole width, so the 200 values of n have to reach every
    // column. The seed is fixed, which makes the outcome the same on every run.
    for (uint64_t n = 0; n < 200; ++n) seen.insert(versus::AttackColumns(7, n, 1, 8)[0]);
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    // Nothing to send and no columns to send to both give an empty list; the zero width must not
    // end in a division or a remainder by zero.
    EXPECT_TRUE(versus::AttackColumns(7, 0, 0, 8).empty());
    EXPECT_TRUE(versus::AttackColumns(7, 0, 3, 0).empty());
    EXPECT_EQ(versus::AttackColumns(7, 0, 12, 8).size(), 8u);  // never two halves in one column
}

// In each SideEnd the first flag says that the side cleared its field, the second that it was
// blocked.
struct JudgeCase {
    const char* name;
    versus::SideEnd first, second;
    versus::RoundResult want;
};

class JudgeTest : public ::testing::TestWithParam<JudgeCase> {};

TEST_P(JudgeTest, RoundEnds) { EXPECT_EQ(versus::JudgeRound(GetParam().first, GetParam().second), GetParam().want); }

using RR = versus::RoundResult;
INSTANTIATE_TEST_SUITE_P(
    Rounds, JudgeTest,
    ::testing::Values(JudgeCase{"playing", {}, {}, RR::Playing},
                      JudgeCase{"first_clears", {true, false}, {}, RR::FirstWins},
                      JudgeCase{"second_clears", {}, {true, false}, RR::SecondWins},
                      JudgeCase{"second_blocked", {}, {false, true}, RR::FirstWins},
                      JudgeCase{"first_blocked", {false, true}, {}, RR::SecondWins},
                      JudgeCase{"both_clear", {true, false}, {true, false}, RR::Draw},
                      JudgeCase{"both_blocked", {false, true}, {false, true}, RR::Draw},
                      JudgeCase{"clear_beats_blocked_in_one_frame", {false, true}, {true, false}, RR::SecondWins}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(MatchScore, BestOfThreeDrawsReplayedAndBounded) {
    versus::MatchScore m;
    // A round still being played adds nothing. Of the next four, the draw counts as a round but as
    // nobody's win, so the match stands at 1 - 1 after three and ends on the second side's second
    // win.
    m.Record(RR::Playing);
    EXPECT_EQ(m.rounds(), 0);
    m.Record(RR::FirstWins);
    m.Record(RR::Draw);
    m.Record(RR::SecondWins);
    EXPECT_FALSE(m.over());
    EXPECT_EQ(m.winner(), -1);
    m.Record(RR::SecondWins);
    EXPECT_TRUE(m.over());
    EXPECT_EQ(m.winner(), 1);
    EXPECT_EQ(m.rounds(), 4);
    m.Record(RR::FirstWins);  // after the end nothing counts
    EXPECT_EQ(m.wins(0), 1);

    versus::MatchScore drawn;
    for (int i = 0; i < versus::MatchScore::kMaxRounds - 1; ++i) drawn.Record(RR::Draw);
    drawn.Record(RR::FirstWins);
    EXPECT_TRUE(drawn.over());
    EXPECT_EQ(drawn.winner(), 0) << "the lead wins a match that ran out of rounds";
    versus::MatchScore even;
    // The winner is -1 here just as in a match still open, so a caller needs over() to tell a
    // drawn match from an unfinished one.
    for (int i = 0; i < versus::MatchScore::kMaxRounds; ++i) even.Record(RR::Draw);
    EXPECT_TRUE(even.over());
    EXPECT_EQ(even.winner(), -1);
}

}  // namespace
