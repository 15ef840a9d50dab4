#pragma once
// A set playfield: H lines, top visible row first, W characters each:
// '.' empty; r b y a red, blue, yellow virus; p o g a purple, orange, green
// virus; R B Y a lone pill half.
#include <string>
#include <string_view>
#include <vector>

#include "Scripts/playfield/GameFieldController.h"

namespace runner {

struct LayoutResult {
    std::vector<LayoutPiece> pieces;
    std::string error;  // empty when the layout is good
};

LayoutResult ParseLayout(std::string_view text, int width, int height);

// The layout character of a cell object, '.' for none.
char LayoutChar(const engine::GameObject* obj);

// "RB,YY,BR": pill colours, first half then second half.
struct PillListResult {
    std::vector<std::pair<int, int>> pills;
    std::string error;
};
PillListResult ParsePillList(std::string_view text);

}  // namespace runner
