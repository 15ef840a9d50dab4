// Matches of two fields from tiny layouts: attacks sent and landed, rounds won each way.
#include <gtest/gtest.h>

#include <functional>

#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/versus/Attack.h"
#include "runner/LevelLayout.h"
#include "runner/VersusMatch.h"

namespace {

// A 16-row layout from the given bottom rows (top first).
std::string Bottom(std::initializer_list<const char*> rowsTopFirst) {
    std::string text;
    for (size_t i = rowsTopFirst.size(); i < 16; ++i) text += "........\n";
    for (const char* r : rowsTopFirst) text += std::string(r) + "\n";
    return text;
}

runner::VersusSideOptions Side(const std::string& layout, const char* pills) {
    runner::VersusSideOptions o;
    auto parsed = runner::ParseLayout(layout, 8, 16);
    EXPECT_EQ(parsed.error, "");
    o.layout = parsed.pieces;
    auto list = runner::ParsePillList(pills);
    EXPECT_EQ(list.error, "");
    o.pills = list.pills;
    return o;
}

// Steps until `done` holds after a step (true) or the bound passes (false).
bool RunUntil(runner::VersusMatch& m, const std::function<bool()>& done, int bound = 60 * 120) {
    for (int i = 0; i < bound; ++i) {
        m.Step(1.0f / 60.0f);
        if (done()) return true;
    }
    return false;
}

std::string Column(runner::VersusMatch& m, int side, int x) {
    std::string out;
    const GameFieldController& f = *m.field(side);
    for (int y = 0; y < 16; ++y) out += runner::LayoutChar(f._grid.At(x, y));
    return out;
}

int CountOf(runner::VersusMatch& m, int side, char c) {
    int n = 0;
    for (int x = 0; x < 8; ++x)
        for (char k : Column(m, side, x)) n += k == c;
    return n;
}

// Side two: one virus far from the spawn, and pills that drop straight and stack.
const std::string kQuiet = Bottom({"y......."});
constexpr const char* kQuietPills = "YY,YY,YY,YY,YY,YY";

// The pill (red left, blue right) drops onto column 3.
// One step: the red column clears, the blue half falls alone.
const std::string kOneStep = Bottom({"...r....", "...r....", "...r...y"});
// Two: then the blue half lands beside three blue viruses.
const std::string kTwoSteps = Bottom({"...r....", "...r....", "y..r.bbb"});
// Five (with a red pill that joins the red row): red row, yellow column,
// blue row, yellow row, blue row, each freed by the one before.
const std::string kFiveSteps = Bottom({
    "B.......",
    "B.......",
    "Y.......",
    "Rrr.....",
    "yBBB....",
    "yYYY....",
    "ybbby..r",
});

struct SendCase {
    const char* name;
    std::string layout;
    const char* pill;
    std::vector<int> colours;  // what side two gets
};

class SendTest : public ::testing::TestWithParam<SendCase> {};

TEST_P(SendTest, ChainSendsHalvesThatLandOnTheOtherSide) {
    const SendCase& c = GetParam();
    runner::VersusOptions o;
    o.seed = 3;
    o.sides = {Side(c.layout, c.pill), Side(kQuiet, kQuietPills)};
    runner::VersusMatch m(o);
    // Side one's chain is over once its next pill is in play.
    ASSERT_TRUE(RunUntil(m, [&] { return m.field(0)->_currentPill && m.field(0)->_chainSteps.empty() && m.frame() > 900; }));
    ASSERT_TRUE(RunUntil(m, [&] { return m.pendingHalves(1) == 0 && m.State()["sides"][0]["halvesSent"] == c.colours.size(); }))
        << m.State()["rounds"].dump() << m.State()["sides"][1]["grid"].dump() << m.State()["sides"][1]["halvesReceived"];
    const auto state = m.State();
    EXPECT_EQ(state["sides"][0]["halvesSent"], c.colours.size());
    EXPECT_EQ(state["sides"][1]["halvesReceived"], c.colours.size());
    EXPECT_EQ(state["rounds"].size(), 0u) << state.dump();
    if (c.colours.empty()) return;
    // Each half sits on top of the stack of its column, in the colour of its line.
    const std::vector<int> columns = versus::AttackColumns(o.seed, 0, static_cast<int>(c.colours.size()), 8);
    for (size_t i = 0; i < columns.size(); ++i) {
        const std::string col = Column(m, 1, columns[i]);
        const size_t top = col.find_last_not_of('.');
        ASSERT_NE(top, std::string::npos) << "column " << columns[i];
        EXPECT_EQ(col[top], "RBY"[c.colours[i] - 1]) << "column " << columns[i] << ": " << col;
        EXPECT_EQ(col.find('.'), top + 1 == col.size() ? std::string::npos : top + 1) << "no gap under it: " << col;
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, SendTest,
                         ::testing::Values(SendCase{"one_step_sends_nothing", kOneStep, "RB", {}},
                                           SendCase{"two_steps_send_one", kTwoSteps, "RB", {1}},
                                           SendCase{"five_steps_send_four", kFiveSteps, "RR", {1, 3, 2, 3}}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// A column filled to the top takes no half: it is lost, and nothing else moves.
TEST(Attack, FullColumnLosesTheHalf) {
    uint64_t seed = 1;
    int column = versus::AttackColumns(seed, 0, 1, 8)[0];
    while (column == 3 || column == 4) column = versus::AttackColumns(++seed, 0, 1, 8)[0];  // keep the spawn free
    for (const bool full : {true, false}) {
        std::string layout = Bottom({"y......."});
        // Viruses of alternating colours from the floor to the top row (or the row below it).
        for (int y = 0; y < (full ? 16 : 15); ++y) layout[static_cast<size_t>((15 - y) * 9 + column)] = "rb"[y % 2];
        runner::VersusOptions o;
        o.seed = seed;
        o.sides = {Side(kTwoSteps, "RB"), Side(layout, kQuietPills)};
        runner::VersusMatch m(o);
        ASSERT_TRUE(RunUntil(m, [&] { return m.State()["sides"][1]["halvesReceived"] == 1; }));
        EXPECT_EQ(CountOf(m, 1, 'R'), full ? 0 : 1) << Column(m, 1, column);
        EXPECT_EQ(Column(m, 1, column)[15], full ? 'b' : 'R');
        EXPECT_TRUE(m.State()["rounds"].empty());
    }
}

// A half that lands on a spawn cell blocks the next pill: the attacker wins the round.
TEST(Attack, LandingOnTheSpawnBlocksIt) {
    uint64_t seed = 1;
    while (versus::AttackColumns(seed, 0, 1, 8)[0] != 3) ++seed;
    std::string layout = Bottom({"y......."});
    for (int y = 0; y < 15; ++y) layout[static_cast<size_t>((15 - y) * 9 + 3)] = "rb"[y % 2];
    runner::VersusOptions o;
    o.seed = seed;
    o.sides = {Side(kTwoSteps, "RB"), Side(layout, kQuietPills)};
    // Side two keeps its pills to the right, clear of the column the attack tops up.
    runner::InputScript right;
    ASSERT_EQ(right.Parse("1-100000 right\n"), "");
    o.sides[1].script = &right;
    runner::VersusMatch m(o);
    ASSERT_TRUE(RunUntil(m, [&] { return m.State()["sides"][1]["halvesReceived"] == 1; }));
    EXPECT_EQ(Column(m, 1, 3)[15], 'R');
    ASSERT_TRUE(RunUntil(m, [&] { return m.score().rounds() == 1; }, 60 * 10));
    EXPECT_EQ(m.State()["rounds"][0], "first");
}

struct RoundCase {
    const char* name;
    std::string first, second;
    std::vector<std::string> rounds;
    nlohmann::ordered_json winner;
};

class RoundTest : public ::testing::TestWithParam<RoundCase> {};

// Every round plays the same layouts, so each ends the same way.
TEST_P(RoundTest, EndsEachWay) {
    const RoundCase& c = GetParam();
    runner::VersusOptions o;
    o.sides = {Side(c.first, "RB,RB"), Side(c.second, "RB,RB")};
    runner::VersusMatch m(o);
    ASSERT_TRUE(RunUntil(m, [&] { return m.over(); }, 60 * 60 * 10));
    const auto state = m.State();
    EXPECT_EQ(state["rounds"], nlohmann::ordered_json(c.rounds));
    EXPECT_EQ(state["winner"], c.winner);
    EXPECT_TRUE(state["over"]);
}

// Side one clears with its first pill; side two needs both of its pills.
const std::string kClearsFast = Bottom({"...r....", "...r....", "...r...."});
const std::string kClearsSlow = Bottom({"...r....", "...r....", "...r...y"});
// The spawn cell is taken from the start.
const std::string kBlocked = Bottom({"...r....", "...r....", "...r...."}).replace(3, 1, "y");

INSTANTIATE_TEST_SUITE_P(
    Matches, RoundTest,
    ::testing::Values(RoundCase{"first_clears_first", kClearsFast, kClearsSlow, {"first", "first"}, "first"},
                      RoundCase{"second_clears_first", kClearsSlow, kClearsFast, {"second", "second"}, "second"},
                      RoundCase{"second_blocked", kClearsSlow, kBlocked, {"first", "first"}, "first"},
                      RoundCase{"first_blocked", kBlocked, kClearsSlow, {"second", "second"}, "second"},
                      // Equal fields, equal play: every round a draw, until the match runs out of rounds.
                      RoundCase{"draws_until_the_bound",
                                kClearsFast,
                                kClearsFast,
                                std::vector<std::string>(versus::MatchScore::kMaxRounds, "draw"),
                                nullptr}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
