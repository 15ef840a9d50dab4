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
// - a press on anything else, or on nothing, ends the keyboard focus;
// - a key or button press that submits a widget is used up (Input::UsePresses):
//   a game reading the same keys in that frame does not see it.
//
// Navigation (see FocusSearch.h for where the focus may go): the arrow keys,
// or the virtual buttons "NavUp", "NavDown", "NavLeft", "NavRight" (the
// gamepad), move a focus between widgets; the first arrow with nothing
// focused focuses the first button, and so does every frame in which the
// focused widget went out of reach (a dialog opened over it, its screen
// closed). The focus follows the player into a dialog and back: each widget
// that loses the focus that way is remembered, and when it is in reach again
// (the dialog closed) it takes the focus back; a screen with nothing to give
// back starts on its button flagged `firstFocus`, else its first button. Return, Space or the virtual button
// "Submit" act on the focused widget as a click does (a button clicks, a
// toggle flips, an input field starts taking the typing, which then has the
// keys to itself until Return or Escape). Left and right on a slider step
// its value instead: by one for whole numbers, else a tenth of its range.
// A pointer press drops the focus; the pointer moving onto a widget while
// there is a focus takes the focus along. Escape presses the Back of the
// screen in front (a button flagged `cancel`); Tab and Shift+Tab walk the
// widgets in reading order. While a field takes the typing, Tab, Down and
// Return go on to the form's next field, Up and Shift+Tab back, and Return in
// the last field presses the form's main button (flagged `formDefault`).
//
// `navigation` says when the arrows belong to the menus: Always, Off, or
// WhilePaused (only while the time scale is 0), for a scene whose game
// plays on the same keys.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"  // ObjectRef, resolved inline
#include "platform/engine/Singleton.h"
#include "platform/engine/ui/CanvasWalk.h"
#include "platform/engine/ui/FocusSearch.h"
#include "platform/engine/ui/Selectable.h"

namespace engine::ui {

enum class Navigation { Off, Always, WhilePaused };

struct UiHit {
    GameObject* object = nullptr;     // the graphic that took the pointer
    Selectable* selectable = nullptr; // its nearest enabled selectable, if any
    Rect rect;                        // the selectable's rect (else the graphic's)
};

class EventSystem : public Component {
public:
    static inline Instance<EventSystem> current;

    EventSystem() { needsStart_ = false; }

    Navigation navigation = Navigation::Off;

    void Awake() override;
    void Update() override;
    void OnDestroy() override { SetFocused(nullptr); }

    Selectable* selected() const { return selected_.get(); }
    Selectable* hovered() const { return hovered_.get(); }
    Selectable* pressed() const { return pressed_.get(); }
    void SetSelected(Selectable* s);
    // The keyboard or gamepad focus (null when none).
    Selectable* focused() const { return focused_.get(); }
    void SetFocused(Selectable* s);
    // Whether the arrows move the focus now.
    bool NavigationActive() const;
    // A component that reads the next raw key or pad button itself (the
    // Controls screen waiting for a new binding) holds the keys: while it is
    // alive and enabled, no key or pad button moves, presses or backs out.
    // The pointer still works. Null gives the keys back.
    void HoldKeys(Component* holder) { keysHeldBy_ = holder; }
    bool keysHeld() const;
    const Component* keyHolder() const { return keysHeldBy_.get(); }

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
    void Navigate();
    bool StepThroughForm();
    // This frame's widgets in draw order, walked on first use in the frame.
    const std::vector<UiNode>& Nodes();
    void Submit(Selectable& target);
    bool TypingIntoField() const;
    void Remember(Selectable& lost);
    Selectable* FocusToGiveBack(const std::vector<FocusTarget>& targets);

    Ref<Selectable> selected_;
    Ref<Selectable> hovered_;
    Ref<Selectable> pressed_;
    Ref<Selectable> focused_;
    Ref<Component> keysHeldBy_;
    // The widgets that lost the focus to a dialog or screen drawn over them, latest last.
    std::vector<Ref<Selectable>> trail_;
    std::vector<UiNode> nodes_;  // kept so a walk reuses its storage
    bool nodesFresh_ = false;
};

}  // namespace engine::ui
