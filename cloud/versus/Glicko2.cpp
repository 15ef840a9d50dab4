/*
 * Computes a player's new rating, deviation and volatility from one period of games by the
 * Glicko-2 method. Update moves the numbers to the internal scale, sums over the games how much
 * they tell and how far the scores beat expectation, solves for the new volatility, then derives
 * deviation and rating from it. The result depends on the arguments alone.
 */
#include "cloud/versus/Glicko2.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cloud::versus {
namespace {

// Ratings to the internal scale and back.
constexpr double kScale = 173.7178;
constexpr double kEpsilon = 0.000001;
constexpr double kMaxDeviation = 350;

double G(double phi) { return 1.0 / std::sqrt(1.0 + 3.0 * phi * phi / (std::numbers::pi * std::numbers::pi)); }
double E(double mu, double muJ, double phiJ) { return 1.0 / (1.0 + std::exp(-G(phiJ) * (mu - muJ))); }

}  // namespace

Rating Update(const Rating& player, const std::vector<Game>& games, double tau) {
    const double mu = (player.rating - 1500) / kScale;
    const double phi = player.deviation / kScale;
    const double sigma = player.volatility;
    if (games.empty()) {
        Rating out = player;
        // Without games only the deviation widens, and the cap keeps it from passing that of a new
        // player.
        out.deviation = std::min(kScale * std::sqrt(phi * phi + sigma * sigma), kMaxDeviation);
        return out;
    }
    double vInverse = 0, sum = 0;
    for (const Game& game : games) {
        const double muJ = (game.opponent.rating - 1500) / kScale;
        const double phiJ = game.opponent.deviation / kScale;
        const double g = G(phiJ), e = E(mu, muJ, phiJ);
        vInverse += g * g * e * (1 - e);
        sum += g * (game.score - e);
    }
    const double v = 1.0 / vInverse;
    const double delta = v * sum;

    // The new volatility: the root of f, found by the regula falsi (Illinois) steps.
    const double a = std::log(sigma * sigma);
    const auto f = [&](double x) {
        const double ex = std::exp(x);
        const double d = phi * phi + v + ex;
        return ex * (delta * delta - phi * phi - v - ex) / (2 * d * d) - (x - a) / (tau * tau);
    };
    double A = a, B = 0;
    if (delta * delta > phi * phi + v) {
        // The log needs a positive argument, which the test above guarantees.
        B = std::log(delta * delta - phi * phi - v);
    } else {
        // Steps down from a by tau until f is no longer negative, so that A and B enclose the
        // root.
        int k = 1;
        while (f(a - k * tau) < 0 && k < 1000) ++k;
        B = a - k * tau;
    }
    double fA = f(A), fB = f(B);
    for (int i = 0; std::abs(B - A) > kEpsilon && i < 1000; ++i) {
        const double C = A + (A - B) * fA / (fB - fA);
        const double fC = f(C);
        if (fC * fB <= 0) {
            A = B;
            fA = fB;
        } else {
            // The same end was kept again, so its weight is halved; otherwise the steps could
            // creep towards the root from one side.
            fA /= 2;
        }
        B = C;
        fB = fC;
    }
    const double sigmaNew = std::exp(A / 2);
    const double phiStar = std::sqrt(phi * phi + sigmaNew * sigmaNew);
    const double phiNew = 1.0 / std::sqrt(1.0 / (phiStar * phiStar) + 1.0 / v);
    // When one new player beats another, phiNew is about 1.67, so a rating of 1500 with deviation
    // 350 becomes about 1662 with 290.
    const double muNew = mu + phiNew * phiNew * sum;
    Rating out;
    out.rating = kScale * muNew + 1500;
    out.deviation = std::min(kScale * phiNew, kMaxDeviation);
    out.volatility = sigmaNew;
    return out;
}

}  // namespace cloud::versus
