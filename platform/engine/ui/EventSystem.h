#pragma once
// Turns the engine's pointer, keys and typed text into widget events, once
// per frame in its Update: the top-most widget under the pointer that takes
// it (in canvas draw order) gets hover, press, drag and click; the selected
// widget (a focused input field) gets the keyboard.
//
// Only one event system works at a time: the first one created becomes
// `current`; others stand by until it is gone or inactive.
//
// Rules worth knowing:
// - a graphic that takes the pointer blocks whatever lies under it, and a
//   widget that is not interactable takes nothing but blocks too;
// - a click is a press and a release on the same widget;
// - a press lasts until the pointer lets go, even off the widget (a slider
//   drag), except for controls that hold only under the pointer (the touch
//   pad), which let go when it slides off and take over when it slides on;
// - a press on anything else, or on nothing, ends the keyboard focus.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Singleton.h"
#include "platform/engine/ui/CanvasWalk.h"
#include "platform/engine/ui/Selectable.h"

namespace engine::ui {

struct UiHit {
    GameObject* object = nullptr;     // the graphic that took the pointer
    Selectable* selectable = nullptr; // its nearest enabled selectable, if any
    Rect rect;                        // the selectable's rect (else the graphic's)
};

class EventSystem : public Component {
public:
    static inline Instance<EventSystem> current;

    EventSystem() { needsStart_ = false; }

    void Awake() override;
    void Update() override;

    Selectable* selected() const { return selected_.get(); }
    Selectable* hovered() const { return hovered_.get(); }
    Selectable* pressed() const { return pressed_.get(); }
    void SetSelected(Selectable* s);

    // What the pointer would hit at a canvas point.
    static UiHit Raycast(const std::vector<UiNode>& nodes, float x, float y);
    static UiHit Raycast(const Engine& engine, float x, float y) { return Raycast(WalkCanvases(engine), x, y); }

private:
    bool IsWorking();
    void SetHovered(Selectable* s);
    void PointerDown(Selectable* target, const UiHit& hit);
    void Release(Selectable* over);
    void SlideHold(Selectable* over, const UiHit& hit);
    PointerEvent EventFor(const Rect& rect) const;
    Rect RectOf(const std::vector<UiNode>& nodes, const Selectable& s) const;

    Ref<Selectable> selected_;
    Ref<Selectable> hovered_;
    Ref<Selectable> pressed_;
};

}  // namespace engine::ui
