/*
 * Works out what a chain sends and drops it on a field. AttackColours and AttackColumns read only
 * their arguments, so equal inputs give equal attacks; LandAttack pairs their lists by index and
 * places each half where RestingCell says.
 */
#include "Scripts/versus/Attack.h"

#include <algorithm>

#include "Scripts/playfield/GameFieldController.h"

namespace versus {
namespace {

// A well-mixed 64-bit value from two inputs: the column of an attack depends
// on nothing but the seed and its number, never on the game's random stream
// (drawing from that would change the receiving side's pill sequence).
uint64_t Mix(uint64_t seed, uint64_t n) {
    uint64_t z = seed + 0x9e3779b97f4a7c15ULL * (n + 1);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

}  // namespace

// The first step adds no half, but its lines still give colours: steps {1, 2} and {3} send one
// half, of colour 1.
std::vector<int> AttackColours(const std::vector<std::vector<int>>& steps) {
    if (steps.size() < 2) return {};
    const size_t count = std::min<size_t>(steps.size() - 1, kMaxAttack);
    std::vector<int> colours;
    for (const auto& step : steps) {
        for (int colour : step) {
            if (colours.size() == count) return colours;
            // Other codes are skipped without using up a place, so the list can end shorter than
            // count.
            if (colour >= 1 && colour <= 3) colours.push_back(colour);
        }
    }
    return colours;
}

std::vector<int> AttackColumns(uint64_t seed, uint64_t attackIndex, int count, int width) {
    std::vector<int> columns;
    if (count <= 0 || width <= 0) return columns;
    // Gives each band at least one column, which keeps the modulus below from being zero.
    count = std::min(count, width);
    uint64_t bits = Mix(seed, attackIndex);
    for (int i = 0; i < count; ++i) {
        // Width 8 with 3 halves gives columns 0-1, 2-4 and 5-7.
        const int lo = i * width / count;
        const int hi = (i + 1) * width / count;
        columns.push_back(lo + static_cast<int>(bits % static_cast<uint64_t>(hi - lo)));
        bits = Mix(bits, static_cast<uint64_t>(i));
    }
    return columns;
}

Cell RestingCell(const GameFieldController& field, int x) {
    const int top = field._height - 1;
    if (!field._grid.Empty(x, top)) return {x, -1};
    int y = top;
    while (y > 0 && field._grid.Empty(x, y - 1)) --y;
    return {x, y};
}

CellList LandAttack(GameFieldController& field, const std::vector<int>& colours, const std::vector<int>& columns) {
    CellList landed;
    const size_t n = std::min(colours.size(), columns.size());
    for (size_t i = 0; i < n; ++i) {
        // Looked up after the earlier halves are placed, so a repeated column stacks.
        const Cell at = RestingCell(field, columns[i]);
        if (at.y < 0) continue;
        if (field.PlaceLoneHalf(at, colours[i])) landed.push_back(at);
    }
    return landed;
}

}  // namespace versus
