#pragma once
// A touch-pad key that holds a virtual button while pressed ("Jump", the
// rotation). The press reaches the game in the next frame, as one
// "pressed this frame" edge (Input::QueueButton).
#include <string>
#include <utility>

#include "platform/engine/ui/ControlPadKey.h"

namespace engine::ui {

class ControlPadButton : public ControlPadKey {
public:
    ControlPadButton() = default;
    explicit ControlPadButton(std::string buttonName) : button(std::move(buttonName)) {}

    std::string button = "Jump";

protected:
    void HeldChanged(bool held) override;
};

}  // namespace engine::ui
