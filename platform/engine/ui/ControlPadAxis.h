#pragma once
// A touch-pad key that holds a virtual axis while pressed: "Horizontal" at
// -1 for the left key, +1 for the right key, "Vertical" at -1 for down.
// Like every on-screen control it feeds the engine's input for the next
// frame (Input::QueueAxis), so what the game reads does not depend on
// whether the pad updates before or after it.
#include <string>
#include <utility>

#include "platform/engine/ui/ControlPadKey.h"

namespace engine::ui {

class ControlPadAxis : public ControlPadKey {
public:
    ControlPadAxis() = default;
    ControlPadAxis(std::string axisName, float axisValue) : axis(std::move(axisName)), value(axisValue) {}

    std::string axis = "Horizontal";
    float value = -1;

protected:
    void HeldChanged(bool held) override;
};

}  // namespace engine::ui
