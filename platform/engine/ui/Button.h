#pragma once
// A push button: onClick runs when the pointer goes down and up on it while
// it is interactable.
#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace engine::ui {

class Button : public Selectable {
public:
    Event<> onClick;

    void OnPointerClick() override {
        if (interactable) onClick.Invoke();
    }
};

}  // namespace engine::ui
