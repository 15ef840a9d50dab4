/*
 * Derives a widget's look from its switch and its pointer and focus flags, and writes it to the
 * target image. The state is worked out on demand, so the pointer hooks need only flip flags.
 */
#include "platform/engine/ui/Selectable.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

namespace engine::ui {

// The order is the priority: disabled beats everything, and a press shows only while the pointer
// is inside. Sliding off mid-press falls back to Normal, or to Hovered if focused.
SelectionState Selectable::currentState() const {
    if (!interactable) return SelectionState::Disabled;
    if (pointerDown_ && pointerInside_) return SelectionState::Pressed;
    if (pointerInside_ || focused_) return SelectionState::Hovered;
    return SelectionState::Normal;
}

void Selectable::Update() {
    if (!engine().lookUpdates()) {
        StopUpdates();
        return;
    }
    ApplyLook();
}

// Each case writes both tint and sprite, so nothing of the former state lingers. An empty state
// sprite makes the image draw its own, and the image's `color` stays untouched.
void Selectable::ApplyLook() {
    Image* image = targetGraphic.get();
    if (!image) return;
    switch (currentState()) {
        case SelectionState::Normal:
            image->stateTint = tints.normal;
            image->stateSprite.clear();
            break;
        case SelectionState::Hovered:
            image->stateTint = tints.hovered;
            image->stateSprite = sprites.hovered;
            break;
        case SelectionState::Pressed:
            image->stateTint = tints.pressed;
            image->stateSprite = sprites.pressed;
            break;
        case SelectionState::Disabled:
            image->stateTint = tints.disabled;
            image->stateSprite = sprites.disabled;
            break;
    }
}

}  // namespace engine::ui
