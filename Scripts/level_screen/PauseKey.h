#pragma once
// Escape (and the gamepad's start button, which the front end turns into
// Escape) pauses a level the way the settings button does, and closes the
// panel again: the keyboard and gamepad way into the in-level settings.
#include "platform/engine/Component.h"

class PauseKey : public engine::Component {
public:
    void Update() override;
};
