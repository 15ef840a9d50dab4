#include "runner/Autoplayer.h"

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <optional>

#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/PillController.h"
#include "Scripts/playfield/VirusController.h"

namespace runner {
namespace {

constexpr std::array<Autoplayer::Move, 4> kMoves = {Autoplayer::Move::Left, Autoplayer::Move::Right,
                                                    Autoplayer::Move::Rotate, Autoplayer::Move::Down};

// A key for a pill position: the first half's cell and the orientation.
int Orientation(const Autoplayer::PillPos& p) {
    if (p.f.y == p.s.y) return p.f.x < p.s.x ? 0 : 2;  // second right, second left
    return p.s.y < p.f.y ? 1 : 3;                       // second below, second above
}

int Key(const Autoplayer::Board& b, const Autoplayer::PillPos& p) {
    return (p.f.x * (b.height + 1) + p.f.y) * 4 + Orientation(p);
}

[[gnu::always_inline]] inline bool Shares(const Autoplayer::Board& b, int x, int y, int ta, int tb) {
    if (!b.Inside(x, y)) return false;
    const int a = b.a[b.Index(x, y)], c = b.b[b.Index(x, y)];
    return a != 0 && (a == ta || a == tb || c == ta || c == tb);
}

// The cells a placement changed: for each column the lowest changed row
// (kNone when none) and the span of columns changed. A board wider than the
// table counts every row of its columns as changed.
struct Changed {
    static constexpr int kNone = std::numeric_limits<int>::max();
    static constexpr int kMaxWidth = 32;
    int x0 = kNone, x1 = -1;
    std::array<int, kMaxWidth> lowest;
    Changed() { lowest.fill(kNone); }
    void Add(int x, int y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        if (x < kMaxWidth) lowest[static_cast<size_t>(x)] = std::min(lowest[static_cast<size_t>(x)], y);
    }
    // The lowest changed row of column x (kNone when none).
    int Lowest(int x) const { return x1 >= kMaxWidth ? 0 : lowest[static_cast<size_t>(x)]; }
};

// Clears the lines through (px, py) the way the field does (colour shared with the origin).
void ClearFrom(Autoplayer::Board& b, int px, int py, int& killed, int& cleared, std::vector<uint8_t>& isVirus,
               Changed* changed = nullptr) {
    if (!b.Inside(px, py) || b.a[b.Index(px, py)] == 0) return;
    const int ta = b.a[b.Index(px, py)], tb = b.b[b.Index(px, py)];
    // The row's and the column's runs through the origin, as ranges.
    int left = px, right = px, low = py, high = py;
    while (left - 1 >= 0 && Shares(b, left - 1, py, ta, tb)) --left;
    while (right + 1 < b.width && Shares(b, right + 1, py, ta, tb)) ++right;
    while (low - 1 >= 0 && Shares(b, px, low - 1, ta, tb)) --low;
    while (high + 1 < b.height && Shares(b, px, high + 1, ta, tb)) ++high;
    const auto clear = [&](int x, int y) {
        const size_t i = b.Index(x, y);
        if (b.a[i] == 0) return;
        if (isVirus[i]) ++killed;
        ++cleared;
        if (changed) changed->Add(x, y);
        b.a[i] = b.b[i] = 0;
        isVirus[i] = 0;
    };
    if (right - left + 1 >= 4)
        for (int x = left; x <= right; ++x) clear(x, py);
    if (high - low + 1 >= 4)
        for (int y = low; y <= high; ++y) clear(px, y);
}

// The field's moves on any board that tells a free cell (Board, or the
// searches' Walled); inlined into the searches, where each move is a
// constant and its case alone remains.
template <class B>
[[gnu::always_inline]] inline bool MoveOn(const B& board, Autoplayer::PillPos& p, Autoplayer::Move move) {
    using Move = Autoplayer::Move;
    const int W = board.width, H = board.height;
    const bool horizontal = p.f.y == p.s.y;
    Cell f = p.f, s = p.s;
    switch (move) {
        case Move::Left:
        case Move::Right: {
            const int d = move == Move::Left ? -1 : 1;
            if (!board.Empty(f.x + d, f.y) && !(f.x + d == s.x && f.y == s.y)) return false;
            if (!board.Empty(s.x + d, s.y) && !(s.x + d == f.x && s.y == f.y)) return false;
            f.x += d;
            s.x += d;
            break;
        }
        case Move::Down: {
            if (horizontal) {
                if (!board.Empty(f.x, f.y - 1) || !board.Empty(s.x, s.y - 1)) return false;
            } else {
                const int yb = std::min(f.y, s.y);
                if (!board.Empty(f.x, yb - 1)) return false;
            }
            f.y -= 1;
            s.y -= 1;
            break;
        }
        case Move::Rotate: {
            if (horizontal) {
                const int xl = std::min(f.x, s.x);
                if (f.y + 1 < H && !board.Empty(xl, f.y + 1)) return false;
                if (f.x < s.x) {
                    s = f;
                    f = {f.x, f.y + 1};
                } else {
                    f = s;
                    s = {s.x, s.y + 1};
                }
            } else {
                const int x = f.x, yb = std::min(f.y, s.y);
                const bool ok = (x >= 1 && x <= W - 2) ? (board.Empty(x + 1, yb) || board.Empty(x - 1, yb))
                                : x == W - 1          ? board.Empty(x - 1, yb)
                                                      : board.Empty(1, yb);
                if (!ok) return false;
                if (s.y < f.y) {  // second below
                    if (s.x <= W - 2 && board.Empty(s.x + 1, s.y)) {
                        f = {s.x + 1, s.y};
                    } else {
                        f = s;
                        s = {s.x - 1, s.y};
                    }
                } else {  // second above
                    if (f.x <= W - 2 && board.Empty(f.x + 1, f.y)) {
                        s = {f.x + 1, f.y};
                    } else {
                        s = f;
                        f = {f.x - 1, f.y};
                    }
                }
            }
            break;
        }
    }
    p = {f, s};
    return true;
}

// The board's cells as free or not, inside a border of walls, floor and the
// row above the overflow row: a move's checks read one byte, with no bounds
// test. Kept between searches (thousands of moves a search, a dozen searches
// a pill).
struct Walled {
    int width = 0, height = 0;
    size_t stride = 0;
    std::vector<uint8_t> taken;
    void From(const Autoplayer::Board& b) {
        width = b.width;
        height = b.height;
        stride = static_cast<size_t>(b.height) + 3;
        taken.assign(static_cast<size_t>(b.width + 2) * stride, 1);
        for (int x = 0; x < b.width; ++x)
            for (int y = 0; y <= b.height; ++y) taken[At(x, y)] = b.a[b.Index(x, y)] != 0;
    }
    size_t At(int x, int y) const { return static_cast<size_t>(x + 1) * stride + static_cast<size_t>(y + 1); }
    bool Empty(int x, int y) const { return taken[At(x, y)] == 0; }
};

}  // namespace

bool Autoplayer::Apply(const Board& board, PillPos& p, Move move) { return MoveOn(board, p, move); }

void Autoplayer::Split(const Board& board, Plain& out, bool withWork) {
    out.board = board;
    out.isVirus.assign(board.a.size(), 0);
    out.work.assign(board.a.size(), 0);
    out.workTotal = 0;
    out.virusTop.assign(static_cast<size_t>(std::max(board.width, 0)), 0);
    // Cells already on the board: viruses are what the field holds that is not a pill half;
    // the snapshot marks them with types in the high bit of b.
    for (size_t i = 0; i < board.a.size(); ++i) {
        if (out.board.b[i] & 0x80) {
            out.isVirus[i] = 1;
            out.board.b[i] &= 0x7f;
            const int x = static_cast<int>(i / static_cast<size_t>(board.height + 1));
            const int y = static_cast<int>(i % static_cast<size_t>(board.height + 1));
            int& top = out.virusTop[static_cast<size_t>(x)];
            top = std::max(top, std::min(y + 1, board.height));
        }
    }
    if (withWork && board.workWeight > 0) {
        FillUnder(out.board, out.under, 0, board.width - 1);
        for (int x = 0; x < board.width; ++x) {
            for (int y = 0; y < board.height; ++y) {
                const size_t i = board.Index(x, y);
                if (!out.isVirus[i]) continue;
                out.work[i] = VirusWorkAt(out.board, out.isVirus, out.under, x, y);
                out.workTotal += out.work[i];
            }
        }
    }
}

double Autoplayer::Evaluate(const Board& board, const PillPos& pos, int cf, int cs) {
    thread_local Plain plain;
    Split(board, plain);
    return Evaluate(plain, pos, cf, cs);
}

double Autoplayer::Evaluate(const Plain& plain, const PillPos& pos, int cf, int cs, Plain* after) {
    // Scratch kept between calls (assignment reuses their room): the search
    // evaluates every place a pill can land, thousands a pill.
    thread_local Board b;
    thread_local std::vector<uint8_t> isVirus;
    thread_local std::vector<uint8_t> under;
    b = plain.board;
    isVirus = plain.isVirus;
    if (after) after->work = plain.work;
    bool underFilled = false;
    double score = 0;
    const int H = b.height;
    const Cell cells[2] = {pos.f, pos.s};
    const int colours[2] = {cf, cs};
    Changed changed;
    for (int i = 0; i < 2; ++i) {
        if (cells[i].y >= H) {
            score -= 40;  // a half left in the overflow row is lost
            continue;
        }
        const size_t k = b.Index(cells[i].x, cells[i].y);
        b.a[k] = b.b[k] = static_cast<uint8_t>(colours[i]);
        changed.Add(cells[i].x, cells[i].y);
    }
    int killed = 0, cleared = 0;
    for (Cell c : cells) ClearFrom(b, c.x, c.y, killed, cleared, isVirus, &changed);
    score += killed * 1000.0 + cleared * 80.0;

    for (int i = 0; i < 2; ++i) {
        const Cell c = cells[i];
        if (c.y >= H || b.a[b.Index(c.x, c.y)] == 0) continue;
        const int col = colours[i];
        const bool partnerBelow = cells[1 - i] == Cell{c.x, c.y - 1};
        // A run of the colour below builds a column towards a clear; one that
        // holds a virus is worth the most.
        int run = 0;
        bool runHasVirus = false;
        int y = c.y - 1;
        for (; y >= 0 && Shares(b, c.x, y, col, col); --y) {
            ++run;
            runHasVirus |= isVirus[b.Index(c.x, y)] != 0;
        }
        const int belowRun = run;
        for (int up = c.y + 1; up < H && Shares(b, c.x, up, col, col) && !(cells[1 - i] == Cell{c.x, up}); ++up) {
            ++run;
            runHasVirus |= isVirus[b.Index(c.x, up)] != 0;
        }
        if (run > 0) {
            score += (runHasVirus ? 90.0 : 30.0) * run;
        }
        if (belowRun == 0 && c.y > 0 && !b.Empty(c.x, c.y - 1) && !partnerBelow) {
            score -= isVirus[b.Index(c.x, c.y - 1)] ? 250 : 60;  // buries another colour
        }
        // Viruses of other colours buried further down this column.
        for (; y >= 0; --y)
            if (isVirus[b.Index(c.x, y)] && !Shares(b, c.x, y, col, col)) score -= 80;
        for (int d : {-1, 1}) {
            int hr = 0;
            bool hv = false;
            for (int x = c.x + d; Shares(b, x, c.y, col, col) && !(cells[1 - i] == Cell{x, c.y}); x += d) {
                ++hr;
                hv |= isVirus[b.Index(x, c.y)] != 0;
            }
            score += (hv ? 30.0 : 12.0) * hr;
        }
        // Height and holes under the half.
        score -= 2.0 * c.y;
        for (int h = c.y - 1; h >= 0 && b.Empty(c.x, h); --h) score -= 40;
        const bool spawnColumn = c.x == b.width / 2 - 1 || c.x == b.width / 2;
        if (c.y >= H - 5 && spawnColumn) score -= 800;
        if (c.y >= H - 2) score -= 300;
    }
    // Worth more than a clear of halves alone: a lone virus high up is reached
    // by building towards it, not left while the rest of the field is tidied.
    if (b.workWeight > 0 && changed.x1 >= 0) {
        // A virus's work reads its column from the floor to three rows above
        // it, and the columns up to three either side from the floor to its
        // own row: only the viruses whose cells the placement changed are
        // worked out again. The work is counted in half cells, so the sum is
        // exact in any order.
        under = plain.under;
        underFilled = true;
        // Only the rows from each column's lowest change up are new.
        for (int x = changed.x0; x <= changed.x1; ++x) {
            const int from = changed.Lowest(x);
            if (from == Changed::kNone) continue;
            uint8_t run = 0;
            if (from > 0 && b.a[b.Index(x, from - 1)] == 0) run = static_cast<uint8_t>(under[b.Index(x, from - 1)] + 1);
            for (int y = from; y <= H; ++y) {
                const size_t i = b.Index(x, y);
                if (b.a[i] == 0) {
                    under[i] = run++;
                } else {
                    under[i] = 0;
                    run = 0;
                }
            }
        }
        double work = plain.workTotal;
        const int x0 = std::max(0, changed.x0 - 3), x1 = std::min(b.width - 1, changed.x1 + 3);
        for (int x = x0; x <= x1; ++x) {
            int from = changed.Lowest(x);
            from = from == Changed::kNone ? from : from - 3;
            for (int c = std::max(changed.x0, x - 3); c <= std::min(changed.x1, x + 3); ++c)
                from = std::min(from, changed.Lowest(c));  // only changed columns have a lowest row
            // Above the column's highest virus there is none to work out.
            const int to = plain.virusTop[static_cast<size_t>(x)];
            for (int y = std::max(0, from); y < to; ++y) {
                const size_t i = b.Index(x, y);
                if (plain.isVirus[i]) work -= plain.work[i];
                const double now = isVirus[i] ? VirusWorkAt(b, isVirus, under, x, y) : 0;
                work += now;
                if (after && (plain.isVirus[i] || isVirus[i])) after->work[i] = now;
            }
        }
        score -= b.workWeight * work;
        if (after) after->workTotal = work;
    } else {
        if (b.workWeight > 0) score -= b.workWeight * plain.workTotal;
        if (after) after->workTotal = plain.workTotal;
    }
    if (after) {
        // The board the pill leaves, as Split would make it of After's board:
        // what changed is worked out above, the rest is the plain's.
        after->board = b;
        after->isVirus = isVirus;
        after->under = underFilled ? under : plain.under;
        after->virusTop = plain.virusTop;  // clearing only lowers it; a bound is enough
    }
    return score;
}

void Autoplayer::FillUnder(const Board& b, std::vector<uint8_t>& under, int x0, int x1) {
    under.resize(b.a.size());
    for (int x = std::max(0, x0); x <= std::min(b.width - 1, x1); ++x) {
        uint8_t run = 0;
        for (int y = 0; y <= b.height; ++y) {
            const size_t i = b.Index(x, y);
            if (b.a[i] == 0) {
                under[i] = run++;
            } else {
                under[i] = 0;
                run = 0;
            }
        }
    }
}

double Autoplayer::VirusWorkAt(const Board& b, const std::vector<uint8_t>& isVirus, const std::vector<uint8_t>& under,
                               int x, int y) {
    const int W = b.width, H = b.height;
    const size_t at = b.Index(x, y);
    if (b.a[at] == 0) return 0;
    const int colour = b.a[at];
    // What one cell of a line still needs: nothing when it holds the colour;
    // clearing first when another colour is in it, more for a virus; else a
    // half, and more near the spawn cells, where filling it risks the game.
    const auto cellWork = [&](int cx, int cy) {
        const size_t i = b.Index(cx, cy);
        if (b.a[i] != 0) {
            if (b.a[i] == colour || b.b[i] == colour) return 0.0;
            return isVirus[i] ? 6.0 : 3.0;
        }
        return cy >= H - 4 && (cx == W / 2 - 1 || cx == W / 2) ? 3.0 : 1.0;
    };
    const auto support = [&](int cx, int cy) { return 0.5 * under[b.Index(cx, cy)]; };
    std::array<double, 7> cells{};
    double best = std::numeric_limits<double>::max();
    // Lines of four down the column: only the lowest cell stands on what is under it.
    const int lo = std::max(0, y - 3), hi = std::min(H - 1, y + 3);
    for (int r = lo; r <= hi; ++r) cells[static_cast<size_t>(r - lo)] = r == y ? 0 : cellWork(x, r);
    for (int r0 = lo; r0 <= y && r0 + 3 <= hi; ++r0) {
        const size_t k = static_cast<size_t>(r0 - lo);
        double work = cells[k] + cells[k + 1] + cells[k + 2] + cells[k + 3];
        if (r0 != y) work += support(x, r0);
        best = std::min(best, work);
    }
    // Along the row: every cell stands on its own column.
    const int left = std::max(0, x - 3), right = std::min(W - 1, x + 3);
    for (int c = left; c <= right; ++c)
        cells[static_cast<size_t>(c - left)] = c == x ? 0 : cellWork(c, y) + support(c, y);
    for (int c0 = left; c0 <= x && c0 + 3 <= right; ++c0) {
        const size_t k = static_cast<size_t>(c0 - left);
        best = std::min(best, cells[k] + cells[k + 1] + cells[k + 2] + cells[k + 3]);
    }
    return best;
}

Autoplayer::Board Autoplayer::Snapshot(const GameFieldController& field) {
    Board b;
    b.width = field._width;
    b.height = field._height;
    b.a.assign(static_cast<size_t>(b.width) * (b.height + 1), 0);
    b.b = b.a;
    for (int x = 0; x < b.width; ++x) {
        for (int y = 0; y <= b.height; ++y) {
            engine::GameObject* o = field._grid.At(x, y);
            if (!o) continue;
            auto* vc = o->GetComponent<VirusController>();
            if (!vc) continue;
            const size_t i = b.Index(x, y);
            b.a[i] = static_cast<uint8_t>(vc->_typeA);
            b.b[i] = static_cast<uint8_t>(vc->_typeB | (o->CompareTag("Virus") ? 0x80 : 0));
        }
    }
    return b;
}

template <class Found>
void Autoplayer::ForEachPlacement(const Board& board, const PillPos& start, Found&& found) {
    // Scratch kept between searches: five a pill, each over a few hundred positions.
    thread_local std::vector<uint8_t> seen;
    thread_local std::vector<PillPos> queue;
    thread_local Walled walled;
    walled.From(board);
    seen.assign(static_cast<size_t>(board.width) * (board.height + 1) * 4, 0);
    queue.assign(1, start);
    seen[static_cast<size_t>(Key(board, start))] = 1;
    for (size_t qi = 0; qi < queue.size(); ++qi) {
        const PillPos p = queue[qi];
        PillPos below = p;
        if (!MoveOn(walled, below, Move::Down)) found(p);
        for (Move m : kMoves) {
            PillPos n = p;
            if (!MoveOn(walled, n, m)) continue;
            uint8_t& mark = seen[static_cast<size_t>(Key(board, n))];
            if (mark) continue;
            mark = 1;
            queue.push_back(n);
        }
    }
}

std::vector<std::pair<double, Autoplayer::PillPos>> Autoplayer::Placements(const Board& board, const PillPos& start,
                                                                          int cf, int cs) {
    std::vector<std::pair<double, PillPos>> out;
    thread_local Plain plain;
    Split(board, plain);
    ForEachPlacement(board, start, [&](const PillPos& p) { out.emplace_back(Evaluate(plain, p, cf, cs), p); });
    // Best first; equal scores keep the order they were found in, so play stays repeatable.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return out;
}

namespace {

// The resting places reachable from start, found a row at a time with each
// row's free cells as bits: the same set the search by moves meets, in
// another order (for a best score alone, where the order does not count).
// A pill's bottom row stays through moves sideways and turns and drops one
// with each step down, so each row's positions are closed under the first
// two, then seed the row below. Positions: horizontal with the first half
// left (0) or right (2), vertical with the second half below (1) or above
// (3), each at the column of its first half. False when the board is too
// wide for the bits.
template <class Found>
bool ForEachRestingPlaceByRows(const Autoplayer::Board& board, const Autoplayer::PillPos& start, Found&& found) {
    const int W = board.width, H = board.height;
    if (W < 1 || W > 31 || H < 1 || !board.Inside(start.f.x, start.f.y) || !board.Inside(start.s.x, start.s.y))
        return false;
    const uint32_t full = (1u << W) - 1;
    // Free cells of row y (0 outside the board).
    const auto freeRow = [&](int y) {
        if (y < 0 || y > H) return 0u;
        uint32_t m = 0;
        for (int x = 0; x < W; ++x)
            if (board.a[board.Index(x, y)] == 0) m |= 1u << x;
        return m;
    };
    const auto left = [&](uint32_t m) { return (m << 1) & full; };  // bit x to x + 1
    const auto right = [](uint32_t m) { return m >> 1; };            // bit x to x - 1
    const int o = start.f.y == start.s.y ? (start.f.x < start.s.x ? 0 : 2) : (start.s.y < start.f.y ? 1 : 3);
    int b = std::min(start.f.y, start.s.y);
    std::array<uint32_t, 4> seed{};
    seed[static_cast<size_t>(o)] = 1u << start.f.x;
    uint32_t here = freeRow(b), above = freeRow(b + 1);
    for (; b >= 0; --b) {
        const uint32_t below = freeRow(b - 1);
        const uint32_t up = b + 1 >= H ? full : above;  // a turn into the row above needs it free, below the top
        const uint32_t fits0 = here & right(here), fits2 = here & left(here), fitsV = here & above;
        const uint32_t turnable = right(here) | left(here);  // a vertical pill needs room on one side
        std::array<uint32_t, 4> r = seed;
        for (;;) {
            const std::array<uint32_t, 4> was = r;
            r[0] |= (left(r[0]) | right(r[0])) & fits0;
            r[2] |= (left(r[2]) | right(r[2])) & fits2;
            r[1] |= (left(r[1]) | right(r[1])) & fitsV;
            r[3] |= (left(r[3]) | right(r[3])) & fitsV;
            r[1] |= r[0] & up;
            r[3] |= right(r[2]) & up;
            const uint32_t t1 = r[1] & turnable, t3 = r[3] & turnable;
            r[2] |= left(t1 & right(here)) | (t1 & ~right(here));
            r[0] |= (t3 & right(here)) | right(t3 & ~right(here));
            if (r == was) break;
        }
        const uint32_t down0 = below & right(below), down2 = below & left(below), downV = below;
        const std::array<uint32_t, 4> down = {down0, downV, down2, downV};
        for (size_t k = 0; k < 4; ++k) {
            for (uint32_t rest = r[k] & ~down[k]; rest; rest &= rest - 1) {
                const int x = std::countr_zero(rest);
                switch (k) {
                    case 0: found(Autoplayer::PillPos{{x, b}, {x + 1, b}}); break;
                    case 1: found(Autoplayer::PillPos{{x, b + 1}, {x, b}}); break;
                    case 2: found(Autoplayer::PillPos{{x, b}, {x - 1, b}}); break;
                    default: found(Autoplayer::PillPos{{x, b}, {x, b + 1}}); break;
                }
            }
            seed[k] = r[k] & down[k];
        }
        if ((seed[0] | seed[1] | seed[2] | seed[3]) == 0) break;
        above = here;
        here = below;
    }
    return true;
}

}  // namespace

std::vector<Autoplayer::PillPos> Autoplayer::RestingPlaces(const Board& board, const PillPos& start) {
    std::vector<PillPos> out;
    ForEachPlacement(board, start, [&](const PillPos& p) { out.push_back(p); });
    return out;
}

std::vector<Autoplayer::PillPos> Autoplayer::RestingPlacesByRows(const Board& board, const PillPos& start) {
    std::vector<PillPos> out;
    ForEachRestingPlaceByRows(board, start, [&](const PillPos& p) { out.push_back(p); });
    return out;
}

std::optional<double> Autoplayer::BestPlacementScore(const Board& board, const PillPos& start, int cf, int cs) {
    thread_local Plain plain;
    Split(board, plain);
    return BestPlacementScore(plain, start, cf, cs);
}

std::optional<double> Autoplayer::BestPlacementScore(const Plain& plain, const PillPos& start, int cf, int cs) {
    const Board& board = plain.board;
    std::optional<double> best;
    const auto weigh = [&](const PillPos& p) {
        const double score = Evaluate(plain, p, cf, cs);
        if (!best || score > *best) best = score;
    };
    if (!ForEachRestingPlaceByRows(board, start, weigh)) ForEachPlacement(board, start, weigh);
    return best;
}

std::optional<Autoplayer::Strength> Autoplayer::StrengthNamed(std::string_view name, uint64_t seed) {
    Strength s;
    s.seed = seed;
    if (name == "hard") return s;
    if (name == "medium") {
        s.reactionFrames = 16;
        s.reach = 3;
        s.lookahead = 1;
        s.weakChance = 0.25;
        return s;
    }
    if (name == "easy") {
        s.reactionFrames = 30;
        s.reach = 2;
        s.lookahead = 0;
        s.weakChance = 0.45;
        return s;
    }
    return std::nullopt;
}

bool Autoplayer::ChooseTarget(const Board& board, const PillPos& start, int cf, int cs, int nf, int ns) {
    auto first = Placements(board, start, cf, cs);
    if (first.empty()) return false;
    if (strength_.reach < board.width) {
        // A shorter reach: places far from the spawn pair are not seen (unless nothing else is left).
        const int lo = board.width / 2 - 1 - strength_.reach, hi = board.width / 2 + strength_.reach;
        std::vector<std::pair<double, PillPos>> near;
        for (const auto& placement : first) {
            const PillPos& p = placement.second;
            if (std::min(p.f.x, p.s.x) >= lo && std::max(p.f.x, p.s.x) <= hi) near.push_back(placement);
        }
        if (!near.empty()) first = std::move(near);
    }
    target_ = first.front().second;
    if (strength_.weakChance > 0 && first.size() > 1 && chance_.NextDouble() < strength_.weakChance) {
        const int choices = static_cast<int>(std::min<size_t>(first.size() - 1, 4));
        target_ = first[static_cast<size_t>(1 + chance_.Range(0, choices))].second;
        return true;
    }
    if (nf == 0 || ns == 0) return true;
    // Look one pill ahead for the few best places: where does the next pill go then?
    const size_t lookahead = strength_.lookahead;
    constexpr double kNextWeight = 0.5;
    const PillPos spawn{{board.width / 2 - 1, board.height - 1}, {board.width / 2, board.height - 1}};
    double best = std::numeric_limits<double>::lowest();
    // Each place's board is made from this one's by the change the place
    // makes, as its score was (the same as Split of After, without working
    // out again the viruses it leaves as they were).
    thread_local Plain plain, next;
    Split(board, plain);
    for (size_t i = 0; i < first.size() && i < lookahead; ++i) {
        Evaluate(plain, first[i].second, cf, cs, &next);
        double nextBest = -5000;  // no room to enter: the game is lost
        if (next.board.Empty(spawn.f.x, spawn.f.y) && next.board.Empty(spawn.s.x, spawn.s.y)) {
            if (const std::optional<double> second = BestPlacementScore(next, spawn, nf, ns)) nextBest = *second;
        }
        const double total = first[i].first + kNextWeight * nextBest;
        if (total > best) {
            best = total;
            target_ = first[i].second;
        }
    }
    return true;
}

bool Autoplayer::PathTo(const Board& board, const PillPos& start) {
    path_.clear();
    pathIndex_ = 0;
    if (start == target_) return true;
    const size_t n = static_cast<size_t>(board.width) * (board.height + 1) * 4;
    thread_local std::vector<int> parent;
    thread_local std::vector<PillPos> at;
    thread_local std::vector<Move> via;
    thread_local std::vector<PillPos> queue;
    thread_local Walled walled;
    walled.From(board);
    parent.assign(n, -1);
    at.resize(n);
    via.resize(n);
    queue.assign(1, start);
    const int startKey = Key(board, start);
    parent[static_cast<size_t>(startKey)] = startKey;
    at[static_cast<size_t>(startKey)] = start;
    for (size_t qi = 0; qi < queue.size(); ++qi) {
        const PillPos p = queue[qi];
        const int pk = Key(board, p);
        for (Move m : kMoves) {
            PillPos q = p;
            if (!MoveOn(walled, q, m)) continue;
            const int qk = Key(board, q);
            if (parent[static_cast<size_t>(qk)] != -1) continue;
            parent[static_cast<size_t>(qk)] = pk;
            at[static_cast<size_t>(qk)] = q;
            via[static_cast<size_t>(qk)] = m;
            if (q == target_) {
                for (int k = qk; k != startKey; k = parent[static_cast<size_t>(k)])
                    path_.push_back({at[static_cast<size_t>(parent[static_cast<size_t>(k)])],
                                     at[static_cast<size_t>(k)], via[static_cast<size_t>(k)]});
                std::reverse(path_.begin(), path_.end());
                return true;
            }
            queue.push_back(q);
        }
    }
    return false;
}

void Autoplayer::Drive(engine::Engine& engine) {
    const std::optional<Move> move = NextMove(engine);
    // Each key is set once a frame, to where it should be: a release and a
    // press fed in one go would be a fresh press of a key held on.
    engine::Input& in = engine.input();
    in.SetAction(engine::GameAction::MoveLeft, move == Move::Left);
    in.SetAction(engine::GameAction::MoveRight, move == Move::Right);
    in.SetAction(engine::GameAction::SoftDrop, move == Move::Down);
    if (move == Move::Rotate) in.PressButton("Jump");
}

std::optional<Autoplayer::Move> Autoplayer::NextMove(engine::Engine& engine) {
    // Component lookups are kept while the same objects are there: most
    // frames only follow the plan.
    engine::GameObject* fieldObj = engine.FindWithTag("GameField");
    if (!fieldObj) return std::nullopt;
    // (A reference to a destroyed object reads as null: only a live one is compared.)
    if (!(fieldObj_ == fieldObj)) {
        fieldObj_ = fieldObj;
        field_ = fieldObj->GetComponent<GameFieldController>();
    }
    GameFieldController* field = field_;
    if (!field || !field->_grid.allocated() || !field->_currentPill) return std::nullopt;
    engine::GameObject* pill = field->_currentPill.get();
    if (!(pillObj_ == pill)) {
        pillObj_ = pill;
        pillController_ = pill->GetComponent<PillController>();
    }
    PillController* pc = pillController_;
    if (!pc || !pc->enabled || pill->transform().childCount() != 2) return std::nullopt;
    engine::GameObject* half0 = pill->transform().GetChild(0);
    engine::GameObject* half1 = pill->transform().GetChild(1);
    if (!(half0_ == half0) || !(half1_ == half1)) {
        half0_ = half0;
        half1_ = half1;
        h0_ = half0->GetComponent<VirusController>();
        h1_ = half1->GetComponent<VirusController>();
    }
    VirusController* h0 = h0_;
    VirusController* h1 = h1_;
    if (!h0 || !h1) return std::nullopt;

    const PillPos now{field->_currentFirstHalfPillPositionInGrid, field->_currentSecondHalfPillPositionInGrid};
    // The board is only read when a plan is made: most frames just follow it.
    std::optional<Board> board;
    const auto boardNow = [&]() -> const Board& {
        if (!board) {
            board = Snapshot(*field);
            for (Cell c : {now.f, now.s}) {  // the pill itself is not an obstacle
                board->a[board->Index(c.x, c.y)] = 0;
                board->b[board->Index(c.x, c.y)] = 0;
            }
            board->workWeight = workWeight_;
        }
        return *board;
    };
    int n0 = 0, n1 = 0;  // the preview pill's colours, when there is one; read only for a plan
    const auto readPreview = [&] {
        if (engine::GameObject* next = field->_nextPill.get(); next && next->transform().childCount() == 2) {
            if (auto* v = next->transform().GetChild(0)->GetComponent<VirusController>()) n0 = v->_typeA;
            if (auto* v = next->transform().GetChild(1)->GetComponent<VirusController>()) n1 = v->_typeA;
        }
    };
    if (!(plannedPill_ == pill)) {
        plannedPill_ = pill;
        waitFrames_ = strength_.reactionFrames;
        int viruses = 0;
        for (uint8_t t : boardNow().b) viruses += (t & 0x80) != 0;
        const uint64_t frame = engine.frameCount();
        if (virusesSeen_ < 0) firstFrame_ = frame;
        if (virusesSeen_ < 0 || viruses < virusesSeen_) {
            pillsWithoutClear_ = 0;
            lastClearFrame_ = frame;
        } else {
            ++pillsWithoutClear_;
        }
        virusesSeen_ = viruses;
        const bool focus = viruses <= kFocusViruses || pillsWithoutClear_ >= kFocusAfterPills;
        workWeight_ = focus ? kFocusWorkWeight : kWorkWeight;
        board->workWeight = workWeight_;
        const uint64_t giveUpAfter = frame - firstFrame_ >= kLongLevelFrames ? kGiveUpLateFrames : kGiveUpAfterFrames;
        if (frame - lastClearFrame_ >= giveUpAfter) {
            // Long without a virus cleared: the pill drops where it enters,
            // so the field fills to the top and the level ends, lost.
            target_ = now;
            while (Apply(boardNow(), target_, Move::Down)) {
            }
        } else {
            readPreview();
            if (!ChooseTarget(boardNow(), now, h0->_typeA, h1->_typeA, n0, n1)) return std::nullopt;
        }
        PathTo(boardNow(), now);
    }
    if (waitFrames_ > 0) {
        --waitFrames_;
        return std::nullopt;
    }
    while (pathIndex_ < path_.size() && path_[pathIndex_].to == now) ++pathIndex_;
    const bool onPath = pathIndex_ < path_.size() && path_[pathIndex_].from == now;
    if (!onPath) {
        if (now == target_) return std::nullopt;
        if (!PathTo(boardNow(), now)) {
            readPreview();
            if (!ChooseTarget(boardNow(), now, h0->_typeA, h1->_typeA, n0, n1) || !PathTo(boardNow(), now)) return std::nullopt;
        }
        if (path_.empty()) return std::nullopt;
    }
    return path_[pathIndex_].move;
}

}  // namespace runner
