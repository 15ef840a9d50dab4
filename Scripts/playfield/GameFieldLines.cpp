// Line checks from one origin cell: the rule finds what goes, the field
// removes it and scores it, the presenter shows it.
#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/LineRule.h"
#include "Scripts/playfield/ScoreGiver.h"
#include "Scripts/playfield/ScoreManager.h"
#include "Scripts/playfield/VirusController.h"

namespace {

// The field's grid as the rule reads it.
class FieldCells final : public LineCells {
public:
    explicit FieldCells(const GameFieldController& field) : field_(field) {}
    int width() const override { return field_._width; }
    // The playable height, without the overflow row that the grid has on top.
    int height() const override { return field_._height; }
    // An empty cell and an object without a VirusController look the same to the rule: both give
    // default Types.
    Types TypesAt(Cell c) const override {
        engine::GameObject* obj = field_._grid.At(c);
        const VirusController* vc = obj ? obj->GetComponent<VirusController>() : nullptr;
        return vc ? Types{vc->_typeA, vc->_typeB} : Types{};
    }
    bool VirusAt(Cell c) const override {
        engine::GameObject* obj = field_._grid.At(c);
        return obj && obj->CompareTag("Virus");
    }
    int ScoreAt(Cell c) const override {
        engine::GameObject* obj = field_._grid.At(c);
        const ScoreGiver* sg = obj ? obj->GetComponent<ScoreGiver>() : nullptr;
        return sg ? sg->Score : 0;
    }

private:
    const GameFieldController& field_;
};

}  // namespace

// The order matters: the presenter and the virus counter both read the object, so they come before
// Destroy, and the cell is emptied last. A cell that is already empty is skipped, so a cell listed
// twice is counted once.
void GameFieldController::RemoveCell(const LineClear::Removed& r) {
    engine::GameObject* obj = _grid.At(r.cell);
    if (!obj) return;
    linePresenter_.Leaving(*obj, r.stage);
    obj->transform().SetParent(nullptr);  // its partner turns lone
    if (r.virus) {
        ++_virusesKilled;
        UpdateVirusCount(obj, -1);
    }
    LinePresenter::Removed(*this, *obj);
    engine().Destroy(obj);
    _grid.Set(r.cell, nullptr);
}

void GameFieldController::_checkForLines(Cell p) {
    // Taken before any removal, so the rule sees the kills of this turn up to now and not those of
    // the line it is about to find.
    const LineTurn turn{_currentSecondHalfPillPositionInGrid, _secondPillWasInLine, _virusesKilled, _speedMultiplier};
    CheckLines(FieldCells(*this), p, turn, lineClear_);
    const LineClear& clear = lineClear_;
    if (clear.colour == 0) return;  // an empty origin: nothing to do, nothing scored
    // Read before the removals, since the origin itself may be among the cells that go.
    linePresenter_.Begin(_grid.At(p)->transform().position());
    if (clear.row) passLines_.push_back(clear.colour);
    // An origin can complete a row and a column at once; the pass then records the same colour
    // twice.
    if (clear.column) passLines_.push_back(clear.colour);
    // Kept for the next check of the same lock, which passes it on to the rule.
    _secondPillWasInLine = clear.holdsSecondHalf;
    for (const LineClear::Removed& r : clear.removed) RemoveCell(r);
    if (clear.dropsOverflowHalf) {
        // A line may already have taken this half, hence the test. It goes without RemoveCell, so
        // neither the counters nor the presenter hear of it.
        if (engine::GameObject* obj = _grid.At(p)) {
            obj->transform().SetParent(nullptr);
            engine().Destroy(obj);
            _grid.Set(p, nullptr);
        }
    }
    if (clear.line()) _isLineSet = true;  // the turn waits for the clearing's effects
    if (ScoreManager::_instance) ScoreManager::_instance->AddScore(clear.points);
    linePresenter_.Show(*this, p, clear);
}
