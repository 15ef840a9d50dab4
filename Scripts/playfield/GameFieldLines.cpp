// Line matching and clearing from one origin cell.
#include <algorithm>
#include <limits>

#include "Scripts/playfield/Bonus.h"
#include "Scripts/playfield/ClearEffects.h"
#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/ScoreGiver.h"
#include "Scripts/playfield/ScoreManager.h"
#include "Scripts/playfield/VirusController.h"

void GameFieldController::RemoveCell(Cell c, int& pointSum, int& killsHere) {
    engine::GameObject* obj = _grid.At(c);
    if (!obj) return;
    obj->transform().SetParent(nullptr);  // its partner turns lone
    if (obj->CompareTag("Virus")) {
        ++_virusesKilled;
        UpdateVirusCount(obj, -1);
        ++killsHere;
    }
    if (auto* sg = obj->GetComponent<ScoreGiver>()) pointSum += sg->Score;
    if (auto* vc = obj->GetComponent<VirusController>()) vc->SpawnKillEffect();
    if (_clearEffects) _clearEffects->CellCleared(obj->transform().position());
    engine().Destroy(obj);
    _grid.Set(c, nullptr);
}

void GameFieldController::_checkForLines(Cell p) {
    VirusController* origin = CellObject(p);
    if (!origin) return;
    const int a = origin->_typeA, b = origin->_typeB;
    const engine::Vector3 o = origin->transform().position();

    const auto shares = [&](int x, int y) {
        VirusController* v = CellObject({x, y});
        return v && (v->_typeA == a || v->_typeA == b || v->_typeB == a || v->_typeB == b);
    };
    std::vector<int> cols{p.x};
    for (int c = p.x - 1; c >= 0 && shares(c, p.y); --c) cols.push_back(c);
    for (int c = p.x + 1; c <= _width - 1 && shares(c, p.y); ++c) cols.push_back(c);
    std::vector<int> rows{p.y};
    for (int r = p.y - 1; r >= 0 && shares(p.x, r); --r) rows.push_back(r);
    for (int r = p.y + 1; r <= _height - 1 && shares(p.x, r); ++r) rows.push_back(r);

    const Cell S = _currentSecondHalfPillPositionInGrid;
    int pointSum = 0, killsHere = 0;
    float minX = std::numeric_limits<float>::max(), maxX = std::numeric_limits<float>::lowest();
    float minY = minX, maxY = maxX;
    const bool horizontal = cols.size() >= 4;
    const bool vertical = rows.size() >= 4;
    if (horizontal) passLines_.push_back(a);
    if (vertical) passLines_.push_back(a);

    if (horizontal) {
        for (int c : cols) {
            engine::GameObject* obj = _grid.At(c, p.y);
            if (!obj) continue;
            if (obj == _grid.At(S)) {
                _secondPillWasInLine = true;
                continue;
            }
            const float x = obj->transform().position().x;
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            RemoveCell({c, p.y}, pointSum, killsHere);
        }
    }
    if (vertical) {
        for (int r : rows) {
            engine::GameObject* obj = _grid.At(p.x, r);
            if (!obj) continue;
            if (obj == _grid.At(S)) {
                _secondPillWasInLine = true;
                continue;
            }
            const float y = obj->transform().position().y;
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
            RemoveCell({p.x, r}, pointSum, killsHere);
        }
    }
    if (p == S && _secondPillWasInLine && _grid.At(S)) RemoveCell(S, pointSum, killsHere);
    if (p.y >= _height) {
        if (engine::GameObject* obj = _grid.At(p)) {
            obj->transform().SetParent(nullptr);
            engine().Destroy(obj);
            _grid.Set(p, nullptr);
        }
    }

    const int k = _virusesKilled;
    const bool line = horizontal || vertical;
    int m = 1;
    bool newBadge = false;
    // The clear sounds climb with the chain count (the kills so far this turn).
    if (k == 0) {
        if (line) {
            PlayChainSound("PillsDestroy", 1);
            _isLineSet = true;
        }
    } else if (line) {
        if (killsHere > 0) {
            PlayChainSound("VirusDestroy", k);
            PlaySound("VirusHit");
        } else {
            PlayChainSound("PillsDestroy", k);
        }
        if (k > 1 && _bonus) {
            float x = o.x, y = o.y;
            if (!(horizontal && vertical)) {
                if (minX <= maxX && minX != maxX) x = (minX + maxX) / 2;
                if (minY <= maxY && minY != maxY) y = (minY + maxY) / 2;
            }
            const bool reuse = _newBonus && (p == _currentFirstHalfPillPositionInGrid || p == S);
            if (!reuse) _newBonus = engine().Instantiate(*_bonus, {x + 0.5f, y, -2.0f});
            newBadge = !reuse && _newBonus;
            if (_newBonus) {
                if (auto* bonus = _newBonus->GetComponent<Bonus>()) bonus->SetBonusNumbers(k);
                engine().Destroy(_newBonus.get(), 0.9f);
            }
        }
        _isLineSet = true;
        m = k;
    } else {
        m = k;
    }
    const int points = pointSum * m * _speedMultiplier;
    if (ScoreManager::_instance) ScoreManager::_instance->AddScore(points);
    if (line && _clearEffects) {
        // The same centre the bonus popup takes: the middle of the line, or the
        // origin where a row and a column cross.
        float x = o.x, y = o.y;
        if (!(horizontal && vertical)) {
            if (minX < maxX) x = (minX + maxX) / 2;
            if (minY < maxY) y = (minY + maxY) / 2;
        }
        // The chain the badge shows: the kills of the turn, once there are two.
        _clearEffects->LineScored({x, y, o.z}, points, killsHere, k > 1 ? k : 1, newBadge);
    }
}
