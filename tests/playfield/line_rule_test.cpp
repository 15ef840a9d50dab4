// The line rule alone, on tiny fields written as text: what one check
// removes, kills and scores, with no engine, no objects and no show.
#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "Scripts/playfield/LineRule.h"

namespace {

// Rows top first. Viruses: r, b, y, and the mixed p (red + blue), o (red +
// yellow), g (blue + yellow); halves: R, B, Y. A virus is worth 100, a half 10.
// `overflow`, when given, is the row above the visible ones.
class TextCells final : public LineCells {
public:
    TextCells(std::vector<std::string> rowsTopFirst, std::string overflow = "")
        : rows_(std::move(rowsTopFirst)), overflow_(std::move(overflow)) {}
    int width() const override { return static_cast<int>(rows_.front().size()); }
    int height() const override { return static_cast<int>(rows_.size()); }
    Types TypesAt(Cell c) const override {
        switch (Char(c)) {
            case 'r': case 'R': return {1, 1};
            case 'b': case 'B': return {2, 2};
            case 'y': case 'Y': return {3, 3};
            case 'p': return {1, 2};
            case 'o': return {1, 3};
            case 'g': return {2, 3};
            default: return {};
        }
    }
    bool VirusAt(Cell c) const override { return std::islower(static_cast<unsigned char>(Char(c))) != 0; }
    int ScoreAt(Cell c) const override { return VirusAt(c) ? 100 : TypesAt(c).occupied() ? 10 : 0; }

    // The field with the removed cells marked 'x', top first (the overflow row first when there is one).
    std::vector<std::string> Marked(const LineClear& clear) const {
        std::vector<std::string> out;
        const int top = overflow_.empty() ? height() - 1 : height();
        for (int y = top; y >= 0; --y) {
            std::string row;
            for (int x = 0; x < width(); ++x) {
                bool gone = false;
                for (const LineClear::Removed& r : clear.removed) gone |= r.cell == Cell{x, y};
                row += gone ? 'x' : Char({x, y});
            }
            out.push_back(row);
        }
        return out;
    }

private:
    char Char(Cell c) const {
        if (c.x < 0 || c.y < 0 || c.x >= width() || c.y > height()) return '.';
        if (c.y == height()) return overflow_.empty() ? '.' : overflow_[static_cast<size_t>(c.x)];
        return rows_[static_cast<size_t>(height() - 1 - c.y)][static_cast<size_t>(c.x)];
    }
    std::vector<std::string> rows_;
    std::string overflow_;
};

constexpr Cell kNoSecondHalf{-1, -1};

struct Want {
    std::vector<std::string> marked;  // the field, removed cells as 'x'
    int kills, chain, points;
    bool row, column;
    bool holdsSecondHalf = false;
    bool dropsOverflowHalf = false;
};

struct RuleCase {
    const char* name;
    std::vector<std::string> rows;
    std::string overflow;
    Cell origin;
    LineTurn turn;
    Want want;
};

// Names a failing case by its name, not by its bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

LineTurn Turn(int killsSoFar = 0, int speed = 1, Cell secondHalf = kNoSecondHalf, bool held = false) {
    return {secondHalf, held, killsSoFar, speed};
}

class LineRuleTest : public ::testing::TestWithParam<RuleCase> {};

}  // namespace

TEST_P(LineRuleTest, RemovesKillsAndScores) {
    const RuleCase& c = GetParam();
    const TextCells cells(c.rows, c.overflow);
    LineClear clear;
    CheckLines(cells, c.origin, c.turn, clear);
    EXPECT_EQ(cells.Marked(clear), c.want.marked);
    EXPECT_EQ(clear.kills, c.want.kills);
    EXPECT_EQ(clear.chain, c.want.chain);
    EXPECT_EQ(clear.points, c.want.points);
    EXPECT_EQ(clear.row, c.want.row);
    EXPECT_EQ(clear.column, c.want.column);
    EXPECT_EQ(clear.holdsSecondHalf, c.want.holdsSecondHalf);
    EXPECT_EQ(clear.dropsOverflowHalf, c.want.dropsOverflowHalf);
    // A cell goes once, whichever of its lines took it.
    for (size_t i = 0; i < clear.removed.size(); ++i)
        for (size_t j = i + 1; j < clear.removed.size(); ++j) EXPECT_FALSE(clear.removed[i].cell == clear.removed[j].cell);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LineRuleTest,
    ::testing::Values(
        RuleCase{"row_of_four", {"RRRR"}, "", {0, 0}, Turn(), {{"xxxx"}, 0, 0, 40, true, false}},
        RuleCase{"three_do_not_clear", {"RRR."}, "", {0, 0}, Turn(), {{"RRR."}, 0, 0, 0, false, false}},
        // 3 kills: (10 + 3 x 100) x 3.
        RuleCase{"column_through_three_viruses", {"R", "r", "r", "r"}, "", {0, 3}, Turn(),
                 {{"x", "x", "x", "x"}, 3, 3, 930, false, true}},
        // Both arms in one check; the origin goes once: 7 halves.
        RuleCase{"cross", {"R...", "R...", "R...", "RRRR"}, "", {0, 0}, Turn(),
                 {{"x...", "x...", "x...", "xxxx"}, 0, 0, 70, true, true}},
        RuleCase{"five_long_from_the_middle", {"BBBBB"}, "", {2, 0}, Turn(), {{"xxxxx"}, 0, 0, 50, true, false}},
        // Each shares red with the red origin: 2 kills, (2 x 10 + 2 x 100) x 2.
        RuleCase{"mixed_viruses_share_a_colour_with_the_origin", {"pRRo"}, "", {1, 0}, Turn(),
                 {{"xxxx"}, 2, 2, 440, true, false}},
        // The purple virus also holds blue, but the test is against the red origin: a run of two.
        RuleCase{"matching_is_against_the_origin_only", {"BBpR"}, "", {3, 0}, Turn(),
                 {{"BBpR"}, 0, 0, 0, false, false}},
        // A purple origin matches red and blue alike.
        RuleCase{"a_mixed_origin_matches_both_colours", {"RpBB"}, "", {1, 0}, Turn(),
                 {{"xxxx"}, 1, 1, 130, true, false}},
        // An empty cell ends a run.
        RuleCase{"a_gap_ends_the_run", {"RR.RRR"}, "", {3, 0}, Turn(), {{"RR.RRR"}, 0, 0, 0, false, false}},
        // The pill's second half stays in the line for its own check.
        RuleCase{"the_second_half_is_passed_over", {"RRRR"}, "", {0, 0}, Turn(0, 1, {3, 0}),
                 {{"xxxR"}, 0, 0, 30, true, false, true}},
        // Its own check then removes it without a line of its own, times the chain.
        RuleCase{"the_second_halfs_check_removes_it", {"...R"}, "", {3, 0}, Turn(2, 1, {3, 0}, true),
                 {{"...x"}, 0, 2, 20, false, false, true}},
        // Not held by an earlier line: the second half's check is an ordinary one.
        RuleCase{"a_second_half_not_held_stays", {"...R"}, "", {3, 0}, Turn(0, 1, {3, 0}),
                 {{"...R"}, 0, 0, 0, false, false}},
        // Two kills earlier in the turn and speed 3: 40 x 2 x 3.
        RuleCase{"a_later_line_of_the_turn_takes_its_chain", {"YYYY"}, "", {0, 0}, Turn(2, 3),
                 {{"xxxx"}, 0, 2, 240, true, false}},
        // One more kill in a cascade of the same turn: (10 x 3 + 100) x 3.
        RuleCase{"a_cascade_kill_adds_to_the_chain", {"YYYy"}, "", {0, 0}, Turn(2),
                 {{"xxxx"}, 1, 3, 390, true, false}},
        RuleCase{"an_empty_origin_does_nothing", {"....", "RRR."}, "", {3, 0}, Turn(1),
                 {{"....", "RRR."}, 0, 1, 0, false, false}},
        // A half left in the overflow row with no line through it is lost, for nothing.
        RuleCase{"a_half_in_the_overflow_row_is_lost", {"....", "B..."}, "R...", {0, 2}, Turn(),
                 {{"R...", "....", "B..."}, 0, 0, 0, false, false, false, true}},
        // As the top of a column it clears like any other cell.
        RuleCase{"a_half_in_the_overflow_row_tops_a_column", {"R...", "r...", "R..."}, "R...", {0, 3}, Turn(),
                 {{"x...", "x...", "x...", "x..."}, 1, 1, 130, false, true}},
        // A column never climbs into the overflow row.
        RuleCase{"a_column_stops_below_the_overflow_row", {"R...", "R...", "R..."}, "R...", {0, 0}, Turn(),
                 {{"R...", "R...", "R...", "R..."}, 0, 0, 0, false, false}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(LineRule, RemovesTheRowFirstOutwardsFromTheOriginThenTheColumn) {
    // The presenter centres a line's popup on the cells each stage took.
    const TextCells cells({".R..", ".R..", ".R..", "RRRR"});
    LineClear clear;
    CheckLines(cells, {1, 0}, Turn(), clear);
    std::vector<std::pair<int, int>> order;
    std::string stages;
    for (const LineClear::Removed& r : clear.removed) {
        order.emplace_back(r.cell.x, r.cell.y);
        stages += r.stage == LineClear::Stage::Row ? 'r' : r.stage == LineClear::Stage::Column ? 'c' : 's';
    }
    const std::vector<std::pair<int, int>> want{{1, 0}, {0, 0}, {2, 0}, {3, 0}, {1, 1}, {1, 2}, {1, 3}};
    EXPECT_EQ(order, want);
    EXPECT_EQ(stages, "rrrrccc");
    EXPECT_EQ(clear.colour, 1);
}

TEST(LineRule, AResultIsFilledAnewForEachCheck) {
    LineClear clear;
    CheckLines(TextCells({"rrrR"}), {3, 0}, Turn(), clear);
    ASSERT_EQ(clear.removed.size(), 4u);
    CheckLines(TextCells({"RR.."}), {0, 0}, Turn(), clear);
    EXPECT_TRUE(clear.removed.empty());
    EXPECT_EQ(clear.kills, 0);
    EXPECT_EQ(clear.points, 0);
    EXPECT_FALSE(clear.line());
}
