#pragma once
// Player ratings for online versus: a rating, how sure it is (the deviation)
// and how steady the player is (the volatility), updated after each rated
// match as one rating period of one game. A new player starts at 1500 with
// the widest deviation, so its first matches move it most.
#include <vector>

namespace cloud::versus {

struct Rating {
    double rating = 1500;
    double deviation = 350;
    double volatility = 0.06;
};

struct Game {
    Rating opponent;  // as it stood before the period
    double score = 0; // 1 a win, 0.5 a draw, 0 a loss
};

// How far the volatility may move in a period (the system's constant).
inline constexpr double kTau = 0.5;

// The rating after a period with these games (none: only the deviation grows).
Rating Update(const Rating& player, const std::vector<Game>& games, double tau = kTau);

}  // namespace cloud::versus
