#pragma once
// A push button: onClick runs when the pointer goes down and up on it while
// it is interactable.
#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable {
public:
    Event<> onClick;
    // The Back or Close of its screen or dialog: Escape (the gamepad's east
    // button) presses it while it is in reach.
    bool cancel = false;
    // The main button of a form: Return in the form's last field presses it.
    bool formDefault = false;
    // Where the focus starts on its screen when there is none to give back
    // (the menu's Play): the first button flagged so, before any other.
    bool firstFocus = false;

    void OnPointerClick() override {
        if (interactable) onClick.Invoke();
    }
};

}  // namespace engine::ui
