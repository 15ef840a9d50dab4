#pragma once
// A canvas: the root of a tree of widgets drawn over the world, in screen
// space. Every canvas covers the whole logical screen (kWidth x kHeight
// canvas units, the portrait reference layout); the front end scales it to
// the window. Canvases draw in ascending sortingOrder (equal orders in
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

    Canvas() {
        needsStart_ = false;
        needsUpdate_ = false;
    }

    int sortingOrder = 0;
};

}  // namespace engine::ui
