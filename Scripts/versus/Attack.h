#pragma once
// What a chain sends to the other field in a match, and where it lands.
//
// A chain is the clearing steps between two moments the field is ready to
// spawn. It sends one lone half per step after the first, at most
// kMaxAttack, coloured after the lines it cleared in the order they cleared.
// The halves fall into columns spread across the field: the field is cut into
// as many equal bands as there are halves and each half takes a column of its
// band, drawn from the match's seed and how many attacks that side has had,
// so both sides of a match with equal fields see the same columns for their
// n-th attack. They land when the receiving side is next ready to spawn.
#include <cstdint>
#include <vector>

#include "Scripts/playfield/Cell.h"

class GameFieldController;

namespace versus {

constexpr int kMaxAttack = 4;

// The colours of the halves a chain sends (empty for fewer than two steps).
// steps: for each clearing step, the base types of the lines it cleared.
std::vector<int> AttackColours(const std::vector<std::vector<int>>& steps);

// One column per half, left to right, each in its own band of the width.
std::vector<int> AttackColumns(uint64_t seed, uint64_t attackIndex, int count, int width);

// Where a half dropped into column x comes to rest: the lowest empty cell it
// reaches from the top visible row; nullopt-like {x, -1} when the top visible
// cell is taken (the column is full and the half is lost).
Cell RestingCell(const GameFieldController& field, int x);

// Drops the halves into the field; returns the cells they landed in (halves
// that met a full column are lost and have no cell).
CellList LandAttack(GameFieldController& field, const std::vector<int>& colours, const std::vector<int>& columns);

}  // namespace versus
