// The built-in player's shortcuts find what the plain ways find: the resting
// places a row at a time are those the search by moves meets, and a place's
// board built from its change is the board split afresh. Many small random
// fields, walls, floor and overflow row included.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "runner/Autoplayer.h"

namespace {

using runner::Autoplayer;

// A field of width x height (plus the overflow row): columns of random
// height with random holes, viruses (the high bit of b) in the lower half,
// now and then a cell in the overflow row.
Autoplayer::Board RandomBoard(std::mt19937& rng, int width, int height) {
    Autoplayer::Board b;
    b.width = width;
    b.height = height;
    b.workWeight = 70;
    b.a.assign(static_cast<size_t>(width) * (height + 1), 0);
    b.b = b.a;
    std::uniform_int_distribution<int> colour(1, 3), tall(0, height), coin(0, 3);
    for (int x = 0; x < width; ++x) {
        const int top = tall(rng);
        for (int y = 0; y < top; ++y) {
            if (coin(rng) == 0) continue;  // a hole
            const size_t i = b.Index(x, y);
            b.a[i] = static_cast<uint8_t>(colour(rng));
            b.b[i] = static_cast<uint8_t>(coin(rng) == 0 ? colour(rng) : b.a[i]);
            if (y < height / 2 && coin(rng) != 0) b.b[i] |= 0x80;
        }
        if (coin(rng) == 0) b.a[b.Index(x, height)] = b.b[b.Index(x, height)] = 1;
    }
    return b;
}

std::vector<std::tuple<int, int, int, int>> Sorted(const std::vector<Autoplayer::PillPos>& places) {
    std::vector<std::tuple<int, int, int, int>> out;
    for (const Autoplayer::PillPos& p : places) out.emplace_back(p.f.x, p.f.y, p.s.x, p.s.y);
    std::sort(out.begin(), out.end());
    return out;
}

// Starts the pill could have: the spawn pair, and a few others the board leaves free.
std::vector<Autoplayer::PillPos> Starts(const Autoplayer::Board& b) {
    std::vector<Autoplayer::PillPos> out;
    const int x = b.width / 2 - 1, y = b.height - 1;
    const Autoplayer::PillPos candidates[] = {{{x, y}, {x + 1, y}},     {{x + 1, y}, {x, y}},
                                              {{x, y}, {x, y - 1}},     {{x, y - 1}, {x, y}},
                                              {{0, y}, {0, y - 1}},     {{b.width - 1, y}, {b.width - 1, y - 1}},
                                              {{x, y - 3}, {x + 1, y - 3}}};
    for (const Autoplayer::PillPos& p : candidates)
        if (b.Empty(p.f.x, p.f.y) && b.Empty(p.s.x, p.s.y)) out.push_back(p);
    return out;
}

}  // namespace

TEST(AutoplaySearch, RowsFindTheRestingPlacesTheMovesFind) {
    std::mt19937 rng(20270103);
    int compared = 0;
    for (const auto& [width, height] : {std::pair{8, 16}, std::pair{4, 6}, std::pair{2, 4}, std::pair{12, 10}}) {
        for (int n = 0; n < 300; ++n) {
            const Autoplayer::Board b = RandomBoard(rng, width, height);
            for (const Autoplayer::PillPos& start : Starts(b)) {
                const auto moves = Autoplayer::RestingPlaces(b, start);
                const auto rows = Autoplayer::RestingPlacesByRows(b, start);
                ASSERT_EQ(Sorted(rows), Sorted(moves)) << width << " x " << height << ", board " << n;
                EXPECT_EQ(rows.size(), Sorted(rows).size());  // none twice
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 1000);  // the random fields left the starts free often enough to mean something
}

TEST(AutoplaySearch, APlacesBoardFromItsChangeIsTheBoardSplitAfresh) {
    std::mt19937 rng(7);
    for (int n = 0; n < 200; ++n) {
        const Autoplayer::Board b = RandomBoard(rng, 8, 16);
        Autoplayer::Plain plain;
        Autoplayer::Split(b, plain);
        const std::vector<Autoplayer::PillPos> starts = Starts(b);
        if (starts.empty()) continue;
        for (const Autoplayer::PillPos& place : Autoplayer::RestingPlaces(b, starts.front())) {
            Autoplayer::Plain after;
            const double score = Autoplayer::Evaluate(plain, place, 1, 2, &after);
            EXPECT_EQ(score, Autoplayer::Evaluate(plain, place, 1, 2));
            // The same board with its viruses marked again, split from nothing.
            Autoplayer::Board marked = after.board;
            for (size_t i = 0; i < marked.a.size(); ++i)
                if (after.isVirus[i]) marked.b[i] |= 0x80;
            Autoplayer::Plain fresh;
            Autoplayer::Split(marked, fresh);
            ASSERT_EQ(after.board.a, fresh.board.a) << "board " << n;
            ASSERT_EQ(after.board.b, fresh.board.b) << "board " << n;
            ASSERT_EQ(after.isVirus, fresh.isVirus) << "board " << n;
            ASSERT_EQ(after.under, fresh.under) << "board " << n;
            ASSERT_EQ(after.work, fresh.work) << "board " << n;
            ASSERT_EQ(after.workTotal, fresh.workTotal) << "board " << n;
        }
    }
}
