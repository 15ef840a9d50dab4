#pragma once
// Rounds and the match: best of three.
//
// A side wins a round when it kills its last virus first, or when the other
// side's spawn is blocked. Both in the same frame: a side that cleared beats
// a side that is blocked; the same ending on both sides in one frame is a
// drawn round, which gives no mark and is played again. Two equal players on
// equal fields can draw for ever, so a match stops after kMaxRounds: the side
// with more rounds wins it, else the match is drawn.
#include <array>

namespace versus {

struct SideEnd {
    bool cleared = false;  // its last virus killed
    bool blocked = false;  // its spawn blocked
};

enum class RoundResult { Playing, FirstWins, SecondWins, Draw };

RoundResult JudgeRound(SideEnd first, SideEnd second);

class MatchScore {
public:
    static constexpr int kWinsNeeded = 2;
    static constexpr int kMaxRounds = 9;

    // Counts a finished round; Playing is ignored.
    void Record(RoundResult result);
    bool over() const { return wins_[0] >= kWinsNeeded || wins_[1] >= kWinsNeeded || rounds_ >= kMaxRounds; }
    // 0 or 1 once over, else (and for a drawn match) -1.
    int winner() const {
        if (!over() || wins_[0] == wins_[1]) return -1;
        return wins_[0] > wins_[1] ? 0 : 1;
    }
    int wins(int side) const { return wins_[side & 1]; }
    // Rounds played, drawn ones included; the one under way is rounds() + 1.
    int rounds() const { return rounds_; }

private:
    std::array<int, 2> wins_{0, 0};
    int rounds_ = 0;
};

}  // namespace versus
