#pragma once
// What a match leaves for its result screen: who won, the rounds, and each
// side's figures summed over every round it played (a round's score and
// field start afresh, so the totals are the match's own).
#include <array>

namespace versus {

struct SideFigures {
    int score = 0;
    int virusesCleared = 0;
    int halvesSent = 0;
    int halvesReceived = 0;
};

struct MatchResult {
    int winner = -1;  // 0 or 1; -1 for a drawn match (or one not over)
    std::array<int, 2> wins{0, 0};
    int rounds = 0;  // played, drawn ones included
    std::array<SideFigures, 2> sides;
};

}  // namespace versus
