// Rating updates against values worked by hand: the system's own worked
// example (one player, three games in a period), and the cases a single
// match gives.
#include <gtest/gtest.h>

#include "cloud/versus/Glicko2.h"

namespace {

using cloud::versus::Game;
using cloud::versus::Rating;
using cloud::versus::Update;

TEST(Glicko2, MatchesTheHandWorkedValues) {
    struct Case {
        const char* what;
        Rating player;
        std::vector<Game> games;
        Rating expected;
        double tolerance;  // of the rating and the deviation
    };
    const std::vector<Case> cases = {
        // 1500 (200) beats 1400 (30), loses to 1550 (100) and 1700 (300), tau 0.5.
        {"the worked example", {1500, 200, 0.06}, {{{1400, 30, 0.06}, 1}, {{1550, 100, 0.06}, 0}, {{1700, 300, 0.06}, 0}},
         {1464.06, 151.52, 0.05999}, 0.01},
        // Two new players: the winner gains what the loser loses, and both grow surer.
        {"a new player beats a new player", {1500, 350, 0.06}, {{{1500, 350, 0.06}, 1}}, {1662.31, 290.32, 0.06}, 0.01},
        {"a new player loses to a new player", {1500, 350, 0.06}, {{{1500, 350, 0.06}, 0}}, {1337.69, 290.32, 0.06}, 0.01},
        {"a draw between equals moves nothing but the deviation", {1500, 350, 0.06}, {{{1500, 350, 0.06}, 0.5}},
         {1500, 290.32, 0.06}, 0.01},
        // A period without games: only the deviation grows, sqrt(phi^2 + sigma^2) on the internal scale.
        {"no games", {1600, 50, 0.06}, {}, {1600, 51.0749, 0.06}, 0.001},
        // The deviation never passes its start.
        {"no games at the widest", {1500, 350, 0.06}, {}, {1500, 350, 0.06}, 0.001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Rating r = Update(c.player, c.games);
        EXPECT_NEAR(r.rating, c.expected.rating, c.tolerance);
        EXPECT_NEAR(r.deviation, c.expected.deviation, c.tolerance);
        EXPECT_NEAR(r.volatility, c.expected.volatility, 0.0001);
    }
}

TEST(Glicko2, AnUpsetMovesMoreThanAnExpectedWin) {
    const Rating strong{1800, 80, 0.06}, weak{1400, 80, 0.06};
    const double expectedWin = Update(strong, {{weak, 1}}).rating - strong.rating;
    const double upset = Update(weak, {{strong, 1}}).rating - weak.rating;
    EXPECT_GT(expectedWin, 0);
    EXPECT_GT(upset, 4 * expectedWin);
}

}  // namespace
