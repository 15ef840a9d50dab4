#include "Scripts/playfield/LineRule.h"

namespace {

bool Removed(const LineClear& out, Cell c) {
    for (const LineClear::Removed& r : out.removed)
        if (r.cell == c) return true;
    return false;
}

}  // namespace

void CheckLines(const LineCells& cells, Cell p, const LineTurn& turn, LineClear& out) {
    out.removed.clear();
    out.colour = 0;
    out.row = out.column = false;
    out.holdsSecondHalf = turn.secondHalfHeld;
    out.dropsOverflowHalf = false;
    out.kills = out.pointSum = out.points = 0;
    out.chain = turn.killsSoFar;
    out.multiplier = 1;
    const LineCells::Types origin = cells.TypesAt(p);
    if (!origin.occupied()) return;
    const int a = origin.a, b = origin.b;
    out.colour = a;
    const int W = cells.width(), H = cells.height();

    // Both runs are measured before anything goes: each stops at its first
    // empty cell or one that shares no colour with the origin.
    const auto shares = [&](int x, int y) {
        const LineCells::Types t = cells.TypesAt({x, y});
        return t.occupied() && (t.a == a || t.a == b || t.b == a || t.b == b);
    };
    int left = p.x, right = p.x, low = p.y, high = p.y;
    while (left - 1 >= 0 && shares(left - 1, p.y)) --left;
    while (right + 1 <= W - 1 && shares(right + 1, p.y)) ++right;
    while (low - 1 >= 0 && shares(p.x, low - 1)) --low;
    while (high + 1 <= H - 1 && shares(p.x, high + 1)) ++high;
    out.row = right - left + 1 >= 4;
    out.column = high - low + 1 >= 4;

    const auto remove = [&](Cell c, LineClear::Stage stage) {
        const LineCells::Types t = cells.TypesAt(c);
        LineClear::Removed r{c, t.a, t.b, cells.VirusAt(c), cells.ScoreAt(c), stage};
        if (r.virus) ++out.kills;
        out.pointSum += r.score;
        out.removed.push_back(r);
    };
    // The runs go out from the origin, first towards the left (down), then
    // towards the right (up). The second half stays for its own check.
    const auto take = [&](Cell c, LineClear::Stage stage) {
        if (Removed(out, c)) return;  // the origin, gone with the row
        if (c == turn.secondHalf) {
            out.holdsSecondHalf = true;
            return;
        }
        remove(c, stage);
    };
    if (out.row) {
        take(p, LineClear::Stage::Row);
        for (int x = p.x - 1; x >= left; --x) take({x, p.y}, LineClear::Stage::Row);
        for (int x = p.x + 1; x <= right; ++x) take({x, p.y}, LineClear::Stage::Row);
    }
    if (out.column) {
        take(p, LineClear::Stage::Column);
        for (int y = p.y - 1; y >= low; --y) take({p.x, y}, LineClear::Stage::Column);
        for (int y = p.y + 1; y <= high; ++y) take({p.x, y}, LineClear::Stage::Column);
    }
    // The second half's own check removes it, with or without a line of its own.
    if (p == turn.secondHalf && out.holdsSecondHalf && cells.TypesAt(p).occupied() && !Removed(out, p))
        remove(p, LineClear::Stage::SecondHalf);
    // A half left in the overflow row is lost.
    if (p.y >= H && !Removed(out, p)) out.dropsOverflowHalf = true;

    out.chain = turn.killsSoFar + out.kills;
    out.multiplier = out.chain > 0 ? out.chain : 1;
    out.points = out.pointSum * out.multiplier * turn.speedMultiplier;
}
