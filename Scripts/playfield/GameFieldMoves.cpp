// The active pill in the grid: entering, move tests, moves and rotation, locking.
#include <cmath>

#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/VirusController.h"

namespace {

// Compares world positions and not cells, with a tolerance for float error; the halves of a level
// pill are a whole unit apart. The pill must have both children.
bool SameX(engine::GameObject* pill) {
    const float a = pill->transform().GetChild(0)->transform().position().x;
    const float b = pill->transform().GetChild(1)->transform().position().x;
    return std::fabs(a - b) < 0.01f;
}

}  // namespace

void GameFieldController::_AddPillToGrid(engine::GameObject* _pillObject) {
    if (!_pillObject || _pillObject->transform().childCount() != 2 || !_grid.allocated()) return;
    engine::GameObject* c0 = _pillObject->transform().GetChild(0);
    engine::GameObject* c1 = _pillObject->transform().GetChild(1);
    // The sides are decided by position, not by child order, because the cells must match what is
    // on screen. On a tie the first child counts as left. From here on "first" means the half that
    // entered on the left.
    const bool firstIsLeft = c0->transform().position().x <= c1->transform().position().x;
    engine::GameObject* leftObj = firstIsLeft ? c0 : c1;
    engine::GameObject* rightObj = firstIsLeft ? c1 : c0;
    const Cell left = LeftSpawnCell(), right = RightSpawnCell();
    _grid.Set(left, leftObj);
    _grid.Set(right, rightObj);
    if (auto* vc = leftObj->GetComponent<VirusController>()) vc->_positionInGrid = left;
    if (auto* vc = rightObj->GetComponent<VirusController>()) vc->_positionInGrid = right;
    _currentFirstHalfPillPositionInGrid = left;
    _currentSecondHalfPillPositionInGrid = right;
}

// Answers for one request at a time, tried in the order right, left, down, turn. The pill's own
// halves occupy the grid, so only cells beyond them are asked for: a level pill in columns 3 and 4
// moving right needs column 5 alone, while an upright one needs the next column free in both its
// rows.
bool GameFieldController::_IsValidMove(int _x, int _y, bool _isRotation, engine::GameObject* _pillObject) const {
    if (!_pillObject || _pillObject->transform().childCount() != 2 || !_grid.allocated()) return false;
    const Cell F = _currentFirstHalfPillPositionInGrid;
    const Cell S = _currentSecondHalfPillPositionInGrid;
    const int W = _width, H = _height;

    if (!SameX(_pillObject)) {
        const int xl = std::min(F.x, S.x), xr = std::max(F.x, S.x), y = F.y;
        if (_x == 1) return xr + 1 < W && _grid.Empty(xr + 1, y);
        if (_x == -1) return xl - 1 >= 0 && _grid.Empty(xl - 1, y);
        if (_y == -1) return y - 1 >= 0 && _grid.Empty(F.x, y - 1) && _grid.Empty(S.x, y - 1);
        // A level pill turns upright over its left column, so only the cell above that one has to
        // be free. In the top row the turn leads into the overflow row and is allowed without a
        // look at the grid.
        if (_isRotation) return y + 1 >= H || _grid.Empty(xl, y + 1);
        return false;
    }

    const int x = F.x, yb = std::min(F.y, S.y);
    if (_x == 1) return F.x + 1 < W && _grid.Empty(F.x + 1, F.y) && _grid.Empty(S.x + 1, S.y);
    if (_x == -1) return F.x - 1 >= 0 && _grid.Empty(F.x - 1, F.y) && _grid.Empty(S.x - 1, S.y);
    if (_y == -1) return yb - 1 >= 0 && _grid.Empty(x, yb - 1);
    if (_isRotation) {
        // An upright pill lies down beside its lower half and needs one free neighbour, on either
        // side. At a wall only the inner side can serve.
        if (x >= 1 && x <= W - 2) return _grid.Empty(x + 1, yb) || _grid.Empty(x - 1, yb);
        if (x == W - 1) return _grid.Empty(x - 1, yb);
        if (x == 0) return _grid.Empty(1, yb);
        return false;
    }
    return false;
}

// Works out the two new cells and leaves the writing to PlaceActivePill. It tests nothing but the
// side an upright pill turns to, so call it only after _IsValidMove has accepted the same request.
// Transforms are not touched here.
void GameFieldController::_UpdatePillPosition(int _x, int _y, bool _isRotation, engine::GameObject* _pillObject) {
    if (!_pillObject) return;
    const Cell F = _currentFirstHalfPillPositionInGrid;
    const Cell S = _currentSecondHalfPillPositionInGrid;
    engine::GameObject* first = _grid.At(F);
    engine::GameObject* second = _grid.At(S);
    if (!first || !second) return;
    Cell nf = F, ns = S;

    if (_x == -1 || _x == 1) {
        nf.x += _x;
        ns.x += _x;
    } else if (_y == -1) {
        nf.y -= 1;
        ns.y -= 1;
    } else if (_isRotation) {
        const int W = _width;
        // Four turns bring the pill back. From F (3,5) and S (4,5) the first gives F (3,6), S
        // (3,5); the second F (4,5), S (3,5); the third F (3,5), S (3,6); the fourth F (3,5), S
        // (4,5).
        if (F.y == S.y && F.x < S.x) {  // second right -> second below
            nf = {F.x, F.y + 1};
            ns = F;
        } else if (F.x == S.x && S.y < F.y) {  // second below -> second left
            // The right side is preferred. Otherwise the pair shifts one column left: S (3,5)
            // hands its cell to F and goes to (2,5), which _IsValidMove has found free.
            if (S.x <= W - 2 && _grid.Empty(S.x + 1, S.y)) {
                nf = {S.x + 1, S.y};
            } else {
                nf = S;
                ns = {S.x - 1, S.y};
            }
        } else if (F.y == S.y && S.x < F.x) {  // second left -> second above
            nf = S;
            ns = {S.x, S.y + 1};
        } else {  // second above -> second right
            // The same choice with the roles swapped: F is the lower half here, and when the right
            // is blocked it moves left while S comes down into its cell.
            if (F.x <= W - 2 && _grid.Empty(F.x + 1, F.y)) {
                ns = {F.x + 1, F.y};
            } else {
                nf = {F.x - 1, F.y};
                ns = F;
            }
        }
    } else {
        return;
    }

    PlaceActivePill(nf, ns);
}

void GameFieldController::PlaceActivePill(Cell nf, Cell ns) {
    const Cell F = _currentFirstHalfPillPositionInGrid;
    const Cell S = _currentSecondHalfPillPositionInGrid;
    engine::GameObject* first = _grid.At(F);
    engine::GameObject* second = _grid.At(S);
    if (!first || !second) return;
    // Both old cells are emptied before either new one is written, because they may overlap.
    // Moving (3,5) and (4,5) right puts the first half in (4,5), the second half's old cell;
    // emptying that afterwards would lose it.
    _grid.Set(F, nullptr);
    _grid.Set(S, nullptr);
    _grid.Set(nf, first);
    _grid.Set(ns, second);
    if (auto* vc = first->GetComponent<VirusController>()) vc->_positionInGrid = nf;
    if (auto* vc = second->GetComponent<VirusController>()) vc->_positionInGrid = ns;
    _currentFirstHalfPillPositionInGrid = nf;
    _currentSecondHalfPillPositionInGrid = ns;
}

std::optional<std::pair<Cell, Cell>> GameFieldController::TurnBackCells() const {
    if (!_grid.allocated()) return std::nullopt;
    const Cell F = _currentFirstHalfPillPositionInGrid;
    const Cell S = _currentSecondHalfPillPositionInGrid;
    const int W = _width, H = _height;
    // From F (3,5) and S (4,5) this gives F (4,5) and S (4,6). With the halves the other way round
    // the pair is swapped, so each half still gets its own cell.
    if (F.y == S.y) {
        // Horizontal: the right half rises above the right cell, the left
        // half takes the right cell; the overflow row is always free to enter.
        const Cell right = F.x < S.x ? S : F;
        if (right.y + 1 < H && !_grid.Empty(right.x, right.y + 1)) return std::nullopt;
        const Cell above{right.x, right.y + 1};
        return F.x < S.x ? std::pair{right, above} : std::pair{above, right};
    }
    if (F.x != S.x) return std::nullopt;
    // Vertical: about the lower cell, swinging left, else kicking right.
    const bool firstLower = F.y < S.y;
    const Cell lower = firstLower ? F : S;
    Cell newLower = lower, newUpper{lower.x - 1, lower.y};
    // In column 0 there is no left cell, so the lower half moves to column 1 and the upper one
    // comes down into column 0. When both sides are blocked the turn is refused.
    if (!(lower.x >= 1 && _grid.Empty(lower.x - 1, lower.y))) {
        if (!(lower.x <= W - 2 && _grid.Empty(lower.x + 1, lower.y))) return std::nullopt;
        newLower = {lower.x + 1, lower.y};
        newUpper = lower;
    }
    // The result is ordered first half, second half, whichever is lower; PlaceActivePill relies on
    // that order.
    return firstLower ? std::pair{newLower, newUpper} : std::pair{newUpper, newLower};
}

// The pill object is only checked for its two halves; the answer itself comes from the tracked
// cells.
bool GameFieldController::_IsValidTurnBack(engine::GameObject* _pillObject) const {
    if (!_pillObject || _pillObject->transform().childCount() != 2) return false;
    return TurnBackCells().has_value();
}

void GameFieldController::_UpdatePillPositionTurnBack(engine::GameObject* _pillObject) {
    if (!_pillObject) return;
    // The cells are worked out afresh, so a refused turn leaves grid and pill as they were.
    if (const auto cells = TurnBackCells()) PlaceActivePill(cells->first, cells->second);
}

// Nothing is written to the grid, as the halves have been in it since the spawn. The lock only
// schedules the check, and _noPill stays false until that has run, so no new pill appears in
// between.
void GameFieldController::_freezePillInGrid(engine::GameObject* /*_pillObject*/) { Invoke("InvokeCheckForLines", 0.4f); }

void GameFieldController::InvokeCheckForLines() {
    // A lock just before the player left: the check waits with the rest of
    // the level (the reload drops it; a curtain that opens again lets it run).
    if (IsLeaving()) {
        Invoke("InvokeCheckForLines", 0);
        return;
    }
    // Reset once before both checks and not between them: the second one must know whether the
    // first one's line already held the second half.
    _secondPillWasInLine = false;
    _checkForLines(_currentFirstHalfPillPositionInGrid);
    _checkForLines(_currentSecondHalfPillPositionInGrid);
    EndCheckPass();
    _checkPillsWithoutElementsDown();
    // Set last, after the removals and the marking of falls, because it hands the turn back to
    // Update, which then picks the cascade or the next spawn from the lists filled here.
    _noPill = true;
}
