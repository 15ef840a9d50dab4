// Move tests and moves on the grid, as a table: the pill is put in place, a
// few cells are blocked, and one move is tried.
#include <gtest/gtest.h>

#include "LevelFixture.h"
#include "Scripts/playfield/VirusController.h"

namespace {

// Left, Right, Down and Rotate share one check and one update function, told apart by dx, dy and a
// flag. TurnBack has a pair of functions of its own, so the test has to branch on it.
enum class Try { Left, Right, Down, Rotate, TurnBack };

// Cells are (column, row), with row 0 at the floor. Which half is f and which is s matters,
// because the test follows the two objects and not just the occupied cells. When valid is false,
// f2 and s2 are left empty and are not read.
struct MoveCase {
    const char* name;
    Cell f, s;                  // where the pill is put
    std::vector<Cell> blocked;  // cells taken by something else
    Try move;
    bool valid;
    Cell f2, s2;  // after the move, when valid
};

class MoveTest : public ::testing::TestWithParam<MoveCase> {};

// Puts the active pill at (f, s) and its halves' display at those cells.
void PlacePill(Level& lv, Cell f, Cell s) {
    GameFieldController& g = lv.field();
    engine::GameObject* pill = g._currentPill.get();
    // The old cells are emptied first, while the controller still holds their positions. The new
    // cells may overlap them, so emptying them after the loop could wipe out a half that was just
    // placed.
    g._grid.Set(g._currentFirstHalfPillPositionInGrid, nullptr);
    g._grid.Set(g._currentSecondHalfPillPositionInGrid, nullptr);
    engine::GameObject* halves[2] = {pill->transform().GetChild(0), pill->transform().GetChild(1)};
    const Cell cells[2] = {f, s};
    for (int i = 0; i < 2; ++i) {
        g._grid.Set(cells[i], halves[i]);
        // A half's cell is recorded in three places: the grid, the half's own component and the
        // controller's pair of positions. All three are set here because the test compares all
        // three after the move.
        halves[i]->GetComponent<VirusController>()->_positionInGrid = cells[i];
        halves[i]->transform().SetPosition(g.CellCentre(cells[i].x, cells[i].y));
    }
    g._currentFirstHalfPillPositionInGrid = f;
    g._currentSecondHalfPillPositionInGrid = s;
}

}  // namespace

TEST_P(MoveTest, FollowsTheMoveRules) {
    const MoveCase& c = GetParam();
    // The one virus sits at (0, 0), a cell that no case uses, so it cannot get in the way of a
    // move.
    Level lv(Bottom({"r......."}));
    lv.Run(1);  // the first pill is in the grid now
    GameFieldController& g = lv.field();
    PlacePill(lv, c.f, c.s);
    std::vector<engine::GameObject*> blocks;
    // Blocks go in after the pill is placed, because PlacePill empties the cells the pill held
    // before and would erase a block put there earlier.
    for (Cell b : c.blocked) {
        blocks.push_back(&lv.engine->CreateObject("block"));
        g._grid.Set(b, blocks.back());
    }
    engine::GameObject* pill = g._currentPill.get();
    // Rotate keeps dx and dy at 0 and is carried by the flag alone. Down is -1 because rows count
    // upwards from the floor.
    const int dx = c.move == Try::Left ? -1 : c.move == Try::Right ? 1 : 0;
    const int dy = c.move == Try::Down ? -1 : 0;
    const bool rot = c.move == Try::Rotate;
    const bool back = c.move == Try::TurnBack;
    // The update runs only after the check has agreed. A move that is rightly refused ends the
    // test on the next line, as it has no target cells to compare.
    ASSERT_EQ(back ? g._IsValidTurnBack(pill) : g._IsValidMove(dx, dy, rot, pill), c.valid);
    if (!c.valid) return;
    // Both halves are fetched before the move, since one may land in the cell the other leaves. In
    // the first case of the table the second half goes from (4, 15) to (3, 15), which the first
    // half leaves for (3, 16).
    engine::GameObject* first = g._grid.At(c.f);
    engine::GameObject* second = g._grid.At(c.s);
    if (back)
        g._UpdatePillPositionTurnBack(pill);
    else
        g._UpdatePillPosition(dx, dy, rot, pill);
    EXPECT_EQ(g._currentFirstHalfPillPositionInGrid, c.f2);
    EXPECT_EQ(g._currentSecondHalfPillPositionInGrid, c.s2);
    EXPECT_EQ(g._grid.At(c.f2), first);
    EXPECT_EQ(g._grid.At(c.s2), second);
    EXPECT_EQ(first->GetComponent<VirusController>()->_positionInGrid, c.f2);
    EXPECT_EQ(second->GetComponent<VirusController>()->_positionInGrid, c.s2);
    // An old cell must be empty unless a half stands in it again. Moving left from (3, 5) and (4,
    // 5) to (2, 5) and (3, 5) reuses (3, 5), so only (4, 5) is checked for being empty.
    for (Cell old : {c.f, c.s}) {
        if (!(old == c.f2) && !(old == c.s2)) {
            EXPECT_EQ(g._grid.At(old), nullptr);
        }
    }
}

// A clockwise turn keeps the pill's lower left cell: (3, 5) and (4, 5) become (3, 6) and (3, 5),
// so only the cell above the left half has to be free. Turning an upright pill flat needs the cell
// to its right; if that is taken or beyond the wall, the pill shifts one column left, and with
// both sides closed the turn is refused. A flat pill in row 15 turns up into row 16, the overflow
// row above the field.
INSTANTIATE_TEST_SUITE_P(
    Moves, MoveTest,
    ::testing::Values(
        MoveCase{"top_row_horizontal_always_turns", {3, 15}, {4, 15}, {}, Try::Rotate, true, {3, 16}, {3, 15}},
        MoveCase{"horizontal_turn_needs_cell_above_left", {3, 5}, {4, 5}, {{3, 6}}, Try::Rotate, false, {}, {}},
        MoveCase{"horizontal_turn_ignores_above_right", {3, 5}, {4, 5}, {{4, 6}}, Try::Rotate, true, {3, 6}, {3, 5}},
        MoveCase{"second_below_swings_right", {3, 6}, {3, 5}, {}, Try::Rotate, true, {4, 5}, {3, 5}},
        MoveCase{"second_below_kicks_left_when_right_taken", {3, 6}, {3, 5}, {{4, 5}}, Try::Rotate, true, {3, 5},
                 {2, 5}},
        MoveCase{"second_below_boxed_in_cannot_turn", {3, 6}, {3, 5}, {{4, 5}, {2, 5}}, Try::Rotate, false, {}, {}},
        MoveCase{"right_wall_kicks_left", {7, 6}, {7, 5}, {}, Try::Rotate, true, {7, 5}, {6, 5}},
        MoveCase{"right_wall_blocked_left_cannot_turn", {7, 6}, {7, 5}, {{6, 5}}, Try::Rotate, false, {}, {}},
        MoveCase{"left_wall_swings_right", {0, 6}, {0, 5}, {}, Try::Rotate, true, {1, 5}, {0, 5}},
        MoveCase{"left_wall_needs_right_cell", {0, 6}, {0, 5}, {{1, 5}}, Try::Rotate, false, {}, {}},
        MoveCase{"second_left_turns_up", {4, 5}, {3, 5}, {}, Try::Rotate, true, {3, 5}, {3, 6}},
        MoveCase{"second_above_swings_right", {3, 5}, {3, 6}, {}, Try::Rotate, true, {3, 5}, {4, 5}},
        MoveCase{"second_above_kicks_at_right_wall", {7, 5}, {7, 6}, {}, Try::Rotate, true, {6, 5}, {7, 5}},
        MoveCase{"horizontal_right_stops_at_wall", {6, 5}, {7, 5}, {}, Try::Right, false, {}, {}},
        MoveCase{"horizontal_left_blocked", {3, 5}, {4, 5}, {{2, 5}}, Try::Left, false, {}, {}},
        MoveCase{"horizontal_left", {3, 5}, {4, 5}, {}, Try::Left, true, {2, 5}, {3, 5}},
        MoveCase{"horizontal_falls_only_with_both_below_free", {3, 5}, {4, 5}, {{4, 4}}, Try::Down, false, {}, {}},
        MoveCase{"horizontal_cannot_fall_through_floor", {3, 0}, {4, 0}, {}, Try::Down, false, {}, {}},
        MoveCase{"vertical_falls_looking_below_lower_half", {3, 6}, {3, 5}, {{4, 4}, {2, 5}}, Try::Down, true, {3, 5},
                 {3, 4}},
        MoveCase{"vertical_blocked_below", {3, 6}, {3, 5}, {{3, 4}}, Try::Down, false, {}, {}},
        MoveCase{"vertical_move_needs_both_cells", {3, 6}, {3, 5}, {{4, 6}}, Try::Right, false, {}, {}},
        MoveCase{"vertical_in_overflow_row_moves", {3, 16}, {3, 15}, {}, Try::Right, true, {4, 16}, {4, 15}},
        MoveCase{"vertical_in_overflow_row_falls", {3, 16}, {3, 15}, {}, Try::Down, true, {3, 15}, {3, 14}},
        // The counter-clockwise turn, the clockwise one in a mirror.
        MoveCase{"back_top_row_horizontal_always_turns", {3, 15}, {4, 15}, {}, Try::TurnBack, true, {4, 15}, {4, 16}},
        MoveCase{"back_horizontal_needs_cell_above_right", {3, 5}, {4, 5}, {{4, 6}}, Try::TurnBack, false, {}, {}},
        MoveCase{"back_horizontal_ignores_above_left", {3, 5}, {4, 5}, {{3, 6}}, Try::TurnBack, true, {4, 5}, {4, 6}},
        MoveCase{"back_second_left_turns_down", {4, 5}, {3, 5}, {}, Try::TurnBack, true, {4, 6}, {4, 5}},
        MoveCase{"back_second_above_swings_left", {3, 5}, {3, 6}, {}, Try::TurnBack, true, {3, 5}, {2, 5}},
        MoveCase{"back_second_above_kicks_right_when_left_taken", {3, 5}, {3, 6}, {{2, 5}}, Try::TurnBack, true,
                 {4, 5}, {3, 5}},
        MoveCase{"back_second_above_boxed_in_cannot_turn", {3, 5}, {3, 6}, {{2, 5}, {4, 5}}, Try::TurnBack, false, {},
                 {}},
        MoveCase{"back_second_below_swings_left", {3, 6}, {3, 5}, {}, Try::TurnBack, true, {2, 5}, {3, 5}},
        MoveCase{"back_left_wall_kicks_right", {0, 5}, {0, 6}, {}, Try::TurnBack, true, {1, 5}, {0, 5}},
        MoveCase{"back_left_wall_second_below_kicks_right", {0, 6}, {0, 5}, {}, Try::TurnBack, true, {0, 5}, {1, 5}},
        MoveCase{"back_left_wall_blocked_right_cannot_turn", {0, 5}, {0, 6}, {{1, 5}}, Try::TurnBack, false, {}, {}},
        MoveCase{"back_right_wall_swings_left", {7, 5}, {7, 6}, {}, Try::TurnBack, true, {7, 5}, {6, 5}},
        MoveCase{"back_right_wall_needs_left_cell", {7, 5}, {7, 6}, {{6, 5}}, Try::TurnBack, false, {}, {}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });
