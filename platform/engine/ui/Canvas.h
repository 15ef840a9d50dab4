#pragma once
// A canvas: the root of a tree of widgets drawn over the world, in screen
// space. Every canvas covers the whole logical screen (kWidth x kHeight
// canvas units, the portrait reference layout); the front end scales it to
// the window, centred. A window of another shape shows more than the canvas
// on two sides: the engine's viewArea() says how much, in canvas units, so a
// layout can put things there. Canvases draw in ascending sortingOrder (equal orders in
// creation order), each one's widgets in hierarchy order, parents before
// children, so later siblings draw on top. A canvas inside another canvas
// is only part of the outer one.
#include "platform/engine/Component.h"
#include "platform/engine/ui/Rect.h"

namespace engine::ui {

class Canvas : public Component {
public:
    static constexpr float kWidth = 540;
    static constexpr float kHeight = 960;
    static Rect ScreenRect() { return {0, 0, kWidth, kHeight}; }
    // A widget over the whole canvas (a backdrop, a dialog's dimming) stands
    // for the whole window: it is drawn over all of it, and takes the pointer
    // anywhere in it, also beside the canvas in a wide window.
    static bool CoversScreen(const Rect& r) {
        return r.x <= 0 && r.y <= 0 && r.right() >= kWidth && r.bottom() >= kHeight;
    }

    Canvas() {
        needsStart_ = false;
        needsUpdate_ = false;
    }

    int sortingOrder = 0;
};

}  // namespace engine::ui
