#pragma once
// A touch-pad key that holds a virtual button while pressed ("Jump", the
// rotation). The press reaches the game in the next frame, as one
// "pressed this frame" edge (Input::QueueButton).
#include <string>

#include "platform/engine/ui/Selectable.h"

namespace engine::ui {

class ControlPadButton : public Selectable {
public:
    ControlPadButton() = default;
    explicit ControlPadButton(std::string buttonName) : button(std::move(buttonName)) {}

    std::string button = "Jump";

    bool held() const { return held_; }

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDestroy() override;
    bool holdsUnderPointer() const override { return true; }

private:
    void SetHeld(bool held);
    bool held_ = false;
};

}  // namespace engine::ui
