#include "platform/engine/ui/ControlPadAxis.h"

#include "platform/engine/Engine.h"

namespace engine::ui {

void ControlPadAxis::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    OnPointerEnter();  // held means pressed-looking, whichever way the pointer arrived
    SetHeld(interactable);
}

void ControlPadAxis::OnPointerUp(const PointerEvent& e) {
    Selectable::OnPointerUp(e);
    SetHeld(false);
}

void ControlPadAxis::OnDestroy() { SetHeld(false); }

void ControlPadAxis::SetHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    engine().input().QueueAxis(axis, held ? value : 0.0f);
}

}  // namespace engine::ui
