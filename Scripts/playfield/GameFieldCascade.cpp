// Unsupported halves: marking what falls, and one cascade step.
#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/VirusController.h"

namespace {

// The half's partner when its pill still holds both halves, else null.
VirusController* PartnerOf(engine::GameObject* half) {
    engine::GameObject* parent = half->transform().parent();
    if (!parent || parent->transform().childCount() != 2) return nullptr;
    engine::GameObject* other = parent->transform().GetChild(0) == half ? parent->transform().GetChild(1)
                                                                         : parent->transform().GetChild(0);
    return other->GetComponent<VirusController>();
}

// Counts the parent's children, so detaching one half from its pill is what turns the other one
// lone.
bool IsJoined(engine::GameObject* half) {
    engine::GameObject* parent = half->transform().parent();
    return parent && parent->transform().childCount() == 2;
}

}  // namespace

// Scans the rows bottom up, so a half already marked counts as free space for the one above it:
// with lone halves at rows 3 and 4 over an empty row 2, marking row 3 lets row 4 fall as well. Row
// 0 is left out because it rests on the floor.
void GameFieldController::_checkPillsWithoutElementsDown() {
    if (_height < 2 || !_grid.allocated()) return;
    CellList& fall = _pillsWithNoElementsDown;
    for (int r = 1; r <= _height - 1; ++r) {
        for (int c = 0; c < _width; ++c) {
            engine::GameObject* obj = _grid.At(c, r);
            if (!obj || !obj->CompareTag("HalfPill")) continue;
            const Cell below{c, r - 1};
            if (_grid.At(below) && !Contains(fall, below)) continue;
            if (IsJoined(obj)) {
                VirusController* partner = PartnerOf(obj);
                if (!partner) continue;
                const Cell P = partner->_positionInGrid;
                const Cell underPartner{P.x, P.y - 1};
                if (underPartner.y < 0) continue;  // the partner rests on the floor
                engine::GameObject* u = _grid.At(underPartner);
                // In an upright pill the cell under the partner holds this very half, which moves
                // along and so is no support.
                if (u && u != obj && !Contains(fall, underPartner)) continue;
                AddUnique(fall, {c, r});
                AddUnique(fall, P);
            } else {
                AddUnique(fall, {c, r});
            }
        }
    }
}

// Moves each marked half down one row, then files its new cell either for the next step or for a
// line check. The lower half of a column comes first in the list, so its cell is vacated before
// the one above is written into it.
engine::Routine GameFieldController::PillsGoDown() {
    _fallCoroutine = true;
    CellList next;
    const auto freeBelow = [&](int x, int y) { return y >= 0 && (_grid.Empty(x, y) || Contains(next, {x, y})); };
    const CellList list = _pillsWithNoElementsDown;
    for (const Cell cell : list) {
        engine::GameObject* obj = _grid.At(cell);
        if (!obj) continue;  // nothing else moves the grid during a cascade; stay safe if it did
        const int x = cell.x, y = cell.y;
        obj->transform().Translate({0, -1, 0});
        auto* vc = obj->GetComponent<VirusController>();
        if (vc) vc->_positionInGrid = {x, y - 1};
        _grid.Set(x, y - 1, obj);
        _grid.Set(x, y, nullptr);

        bool keepsFalling = false;
        if (y - 1 == 0) {
            keepsFalling = false;
        } else if (!IsJoined(obj)) {
            keepsFalling = freeBelow(x, y - 2);
        } else if (!freeBelow(x, y - 2)) {
            keepsFalling = false;
        } else if (VirusController* partner = PartnerOf(obj)) {
            const Cell P = partner->_positionInGrid;
            // A partner that has already stepped has P.y below y, so the cell under it is P.y - 1.
            // One still waiting will land on P.y - 1, so P.y - 2 is tested. Example: the lower
            // half of an upright pill went from row 5 to 4 and its partner is still at 6; P.y - 2
            // = 4 holds this half, hence the comparison with obj.
            if (P.y < y) {
                keepsFalling = freeBelow(P.x, P.y - 1);
            } else if (P.y >= 2) {
                keepsFalling = freeBelow(P.x, P.y - 2) || _grid.At(P.x, P.y - 2) == obj;
            }
        }
        (keepsFalling ? next : _pillsToCheckLines).push_back({x, y - 1});
    }
    _pillsWithNoElementsDown = next;
    _fallCoroutine = false;
    co_await engine::NextFrame();
}
