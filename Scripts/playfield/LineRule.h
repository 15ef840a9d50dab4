#pragma once
// The line rule on its own: from one origin cell, the lines through it and
// what clearing them removes, kills and scores. It reads the field through
// LineCells and changes nothing: the field carries the removals out on its
// objects, and LinePresenter plays their sounds and shows their popups.
//
// A line is a run of four or more cells in the origin's row or column that
// share a colour with the origin (either of its two types against either of
// theirs). The row may reach the overflow row's cells when the origin is in
// it; the column never climbs into the overflow row.
#include <cstdint>
#include <vector>

#include "Scripts/playfield/Cell.h"

// What the rule reads of a field.
class LineCells {
public:
    virtual ~LineCells() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;  // visible rows; row height() is the overflow row
    // A cell object's two colour types (0, 0 when the cell is empty).
    struct Types {
        int a = 0, b = 0;
        bool occupied() const { return a != 0; }
    };
    virtual Types TypesAt(Cell c) const = 0;
    // Read only for the cells a check removes.
    virtual bool VirusAt(Cell c) const = 0;
    virtual int ScoreAt(Cell c) const = 0;
};

// Where the turn stands when a check runs.
struct LineTurn {
    Cell secondHalf;             // the last spawned pill's second half: lines pass over it
    bool secondHalfHeld = false; // an earlier line of this check's pass ran through it
    int killsSoFar = 0;          // viruses killed since the pill spawned
    int speedMultiplier = 1;
};

// What one check cleared and scored.
struct LineClear {
    enum class Stage : uint8_t { Row, Column, SecondHalf };
    struct Removed {
        Cell cell;
        int typeA = 0, typeB = 0;
        bool virus = false;
        int score = 0;
        Stage stage = Stage::Row;
    };
    int colour = 0;               // the origin's first type: the colour of its lines
    bool row = false;             // the origin's row held a line
    bool column = false;          // and its column
    std::vector<Removed> removed; // in the order they go
    bool holdsSecondHalf = false; // a line ran through the second half, left for its own check
    bool dropsOverflowHalf = false; // the origin sat in the overflow row: gone, with no effect or points
    int kills = 0;                // viruses this check killed
    int chain = 0;                // viruses killed since the spawn, this check's included
    int pointSum = 0;             // the removed cells' point values
    int multiplier = 1;           // the chain once it has begun, else 1
    int points = 0;               // pointSum x multiplier x speed: what the score gains
    bool line() const { return row || column; }
};

// One check from `origin`; an empty origin clears and scores nothing.
// `out` is filled anew (its room is kept: a check runs several times a turn).
void CheckLines(const LineCells& cells, Cell origin, const LineTurn& turn, LineClear& out);
