#pragma once
// What a line check looks and sounds like: each removed cell's kill burst
// and flash, the clearing sounds that climb with the chain, the chain
// popup, and the points and chain labels. It is told what the field did
// (LineRule's result) and never changes the grid, the counters or the
// score; the popup it keeps is the field's `_newBonus`.
#include "Scripts/playfield/LineRule.h"
#include "platform/engine/Math.h"

namespace engine {
class GameObject;
}
class GameFieldController;

class LinePresenter {
public:
    // A check from the object at the origin, at `origin` (world), begins.
    void Begin(const engine::Vector3& origin);
    // A removed cell's object, before it leaves its pill: a line's cells
    // give the line its extent.
    void Leaving(const engine::GameObject& obj, LineClear::Stage stage);
    // Out of its pill, just before it is destroyed: its burst and flash.
    static void Removed(GameFieldController& field, engine::GameObject& obj);
    // Once the check is carried out and scored: sounds, popup and labels.
    void Show(GameFieldController& field, Cell origin, const LineClear& clear);

private:
    engine::Vector3 origin_;
    float minX_ = 0, maxX_ = 0, minY_ = 0, maxY_ = 0;
};
