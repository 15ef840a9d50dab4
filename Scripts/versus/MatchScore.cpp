/*
 * Judges a round from how both sides stand, and adds finished rounds to the match's score.
 */
#include "Scripts/versus/MatchScore.h"

namespace versus {

RoundResult JudgeRound(SideEnd a, SideEnd b) {
    const bool firstWon = a.cleared || b.blocked;
    const bool secondWon = b.cleared || a.blocked;
    // A side both cleared and blocked also lands here, and its clear counts first.
    if (firstWon && secondWon) {
        // Cleared against blocked is still a clear win; only like endings draw.
        if (a.cleared && !b.cleared) return RoundResult::FirstWins;
        if (b.cleared && !a.cleared) return RoundResult::SecondWins;
        return RoundResult::Draw;
    }
    if (firstWon) return RoundResult::FirstWins;
    if (secondWon) return RoundResult::SecondWins;
    return RoundResult::Playing;
}

void MatchScore::Record(RoundResult result) {
    // Once the match is over its figures are frozen; a draw adds only to rounds_.
    if (result == RoundResult::Playing || over()) return;
    ++rounds_;
    if (result == RoundResult::FirstWins) ++wins_[0];
    if (result == RoundResult::SecondWins) ++wins_[1];
}

}  // namespace versus
