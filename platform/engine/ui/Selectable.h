#pragma once
// The base of every widget the player can press: its interactable switch,
// its four looks, the pointer hooks the EventSystem calls, and whether it
// holds the keyboard or gamepad focus.
//
// The looks go to `targetGraphic` (an image on this object or a child): a
// colour tint per state, and optionally a sprite per state. The look is
// refreshed every frame, so setting `interactable` from code shows at once
// in the next drawn frame. The focused widget wears the hovered look (the
// front end draws a ring around it too), so a player on the arrows sees
// where Return will go.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"  // ObjectRef, resolved inline
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Rect.h"

namespace engine::ui {

enum class SelectionState { Normal, Hovered, Pressed, Disabled };

// What the EventSystem tells a widget about the pointer: where it is and
// where the widget is, both in canvas units.
struct PointerEvent {
    float x = 0, y = 0;
    Rect rect;
};

struct StateTints {
    Color normal{1, 1, 1, 1};
    Color hovered{1.06f, 1.06f, 1.06f, 1};
    Color pressed{0.80f, 0.80f, 0.80f, 1};
    Color disabled{0.75f, 0.75f, 0.75f, 0.55f};
};

// Sprites per state; an empty one keeps the image's own sprite.
struct StateSprites {
    SpriteId hovered, pressed, disabled;
};

class Selectable : public Component {
public:
    Selectable() { needsStart_ = false; }

    bool interactable = true;
    Ref<Image> targetGraphic;
    StateTints tints;
    StateSprites sprites;

    SelectionState currentState() const;
    bool isPointerInside() const { return pointerInside_; }
    bool isPointerDown() const { return pointerDown_; }
    bool hasFocus() const { return focused_; }

    // Called every frame while the object is active; keeps the look current
    // (where nobody sees it, the look is left as built: see Engine::lookUpdates).
    void Update() override;
    void ApplyLook();

    // --- the EventSystem's calls ---
    virtual void OnPointerEnter() { pointerInside_ = true; }
    virtual void OnPointerExit() { pointerInside_ = false; }
    virtual void OnPointerDown(const PointerEvent&) { pointerDown_ = true; }
    virtual void OnPointerUp(const PointerEvent&) { pointerDown_ = false; }
    // Pointer moved while it went down on this widget.
    virtual void OnDrag(const PointerEvent&) {}
    // Went down and up on this widget.
    virtual void OnPointerClick() {}
    virtual void OnSelect() {}
    virtual void OnDeselect() {}
    // Every frame while selected (keyboard focus), before the pointer is handled.
    virtual void OnUpdateSelected() {}
    // A control held while the pointer is over it, which lets go when the
    // pointer slides off and takes over when it slides on (the touch pad).
    virtual bool holdsUnderPointer() const { return false; }
    // Set by the EventSystem as the arrows move the focus on and off it.
    void SetFocus(bool on) { focused_ = on; }

private:
    bool pointerInside_ = false;
    bool pointerDown_ = false;
    bool focused_ = false;
};

}  // namespace engine::ui
