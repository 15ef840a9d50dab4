#include "platform/engine/ui/ControlPadButton.h"

#include "platform/engine/Engine.h"

namespace engine::ui {

void ControlPadButton::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    OnPointerEnter();
    SetHeld(interactable);
}

void ControlPadButton::OnPointerUp(const PointerEvent& e) {
    Selectable::OnPointerUp(e);
    SetHeld(false);
}

void ControlPadButton::OnDestroy() { SetHeld(false); }

void ControlPadButton::SetHeld(bool held) {
    if (held == held_) return;
    held_ = held;
    engine().input().QueueButton(button, held);
}

}  // namespace engine::ui
