#pragma once
// The level's HUD in a wide window: with room enough beside the canvas, the
// score, level and speed move out into the room on the left and the buttons
// and the virus counters into the room on the right, each centred there (or
// at most kMaxReach out), so
// the field stands alone in the middle. In a portrait window they stay where
// the scene put them. Reapplied whenever the window changes shape.
//
// It lives on the kept object whose widgets (or world objects) it moves, so
// a reloaded level does not move them twice.
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/ui/Rect.h"

class WideLayout : public engine::Component {
public:
    struct Item {
        engine::ObjectRef object;
        int side = -1;       // -1 to the left, +1 to the right
        float centreX = 0;   // the middle of the group it belongs to, canvas units, where the scene put it
        bool world = false;  // a world object (moved in world units) rather than a widget
    };
    // Room beside the canvas, in canvas units, below which the layout stays as built.
    static constexpr float kMinRoom = 220;
    // How far out from the canvas's edge a group's middle goes at most.
    static constexpr float kMaxReach = 280;
    static constexpr float kCanvasUnitsPerWorldUnit = 40;

    std::vector<Item> items;

    WideLayout() { needsStart_ = false; }

    // How far an item moves: from its group's centre to the middle of the room on its side.
    static float ShiftFor(const engine::ui::Rect& view, const Item& item);

    // Every frame: compares the window's shape with the one last laid out for.
    void Update() override;

private:
    engine::ui::Rect laidOutFor_{0, 0, 540, 960};
    std::vector<float> applied_;  // each item's shift now
};
