#pragma once
// A grid cell: x from the left, y from the bottom.
#include <algorithm>
#include <cstdint>
#include <vector>

struct Cell {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Cell&) const = default;
};

using CellList = std::vector<Cell>;

inline bool Contains(const CellList& list, Cell c) { return std::find(list.begin(), list.end(), c) != list.end(); }

inline void AddUnique(CellList& list, Cell c) {
    if (!Contains(list, c)) list.push_back(c);
}
