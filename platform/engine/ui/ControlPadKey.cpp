/*
 * Routes press, release and destruction through SetHeld, which calls HeldChanged only when the
 * state flips.
 */
#include "platform/engine/ui/ControlPadKey.h"

namespace engine::ui {

void ControlPadKey::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    OnPointerEnter();  // held means pressed-looking, whichever way the pointer arrived
    // A press while the key is not interactable does not count as held.
    SetHeld(interactable);
}

void ControlPadKey::OnPointerUp(const PointerEvent& e) {
    Selectable::OnPointerUp(e);
    SetHeld(false);
}

void ControlPadKey::OnDestroy() { SetHeld(false); }

void ControlPadKey::SetHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    HeldChanged(held);
}

}  // namespace engine::ui
