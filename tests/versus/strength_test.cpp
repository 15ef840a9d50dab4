// The computer's strengths are ordered: over a table of seeds, the stronger wins most matches.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runner/VersusMatch.h"

namespace {

struct Pairing {
    const char* stronger;
    const char* weaker;
    float level;
};

class StrengthTest : public ::testing::TestWithParam<Pairing> {};

// Which side the stronger one plays alternates with the seed: side one's frame runs first.
TEST_P(StrengthTest, StrongerWinsMostMatches) {
    const Pairing& p = GetParam();
#ifdef PF_SANITIZED_BUILD
    // Whole matches are slow under the sanitizers: there a few of them run for
    // the memory checks, and the ordering is the normal build's to check.
    if (GetParam().level != 4 || std::string(p.stronger) != "hard") GTEST_SKIP() << "checked in the normal build";
    constexpr int kSeeds = 3;
#else
    constexpr int kSeeds = 20;
#endif
    int won = 0, lost = 0;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        const int strongSide = seed % 2;
        runner::VersusOptions o;
        o.seed = static_cast<uint64_t>(seed);
        o.sides[0].level = o.sides[1].level = p.level;
        o.sides[strongSide].cpu = runner::Autoplayer::StrengthNamed(p.stronger, o.seed * 2 + 1);
        o.sides[1 - strongSide].cpu = runner::Autoplayer::StrengthNamed(p.weaker, o.seed * 2 + 2);
        runner::VersusMatch m(o);
        for (int i = 0; i < 60 * 60 * 60 && !m.over(); ++i) m.Step(1.0f / 60.0f);
        ASSERT_TRUE(m.over()) << "seed " << seed;
        if (m.score().winner() == strongSide) ++won;
        if (m.score().winner() == 1 - strongSide) ++lost;
    }
    std::printf("%s against %s at level %g: %d won, %d lost of %d\n", p.stronger, p.weaker, static_cast<double>(p.level),
                won, lost, kSeeds);
#ifndef PF_SANITIZED_BUILD
    EXPECT_GE(won, kSeeds * 7 / 10) << p.stronger << " against " << p.weaker;
#endif
}

INSTANTIATE_TEST_SUITE_P(Table, StrengthTest,
                         ::testing::Values(Pairing{"hard", "medium", 4}, Pairing{"medium", "easy", 4},
                                           Pairing{"hard", "medium", 10},
                                           Pairing{"medium", "easy", 10}),
                         [](const auto& param_info) {
                             return std::string(param_info.param.stronger) + "_" + param_info.param.weaker + "_" +
                                    std::to_string(static_cast<int>(param_info.param.level));
                         });

}  // namespace
