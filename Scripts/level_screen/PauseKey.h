#pragma once
// Escape (and the gamepad's start button, which the front end turns into
// Escape) pauses a level the way the settings button does, and closes the
// panel again: the keyboard and gamepad way into the in-level settings.
//
// The level also pauses by itself when the player leaves the window (it
// loses the focus, is minimized or hidden, the browser tab goes to the
// background), so no pill falls unseen. It does not resume by itself when
// the player comes back: they close the panel when they are ready. The
// pause opens inside a frame, before the pill moves, as the key's does, so a
// level's proof records it the same way.
#include <cstdint>

#include "platform/engine/Component.h"

class InGameUIManager;

class PauseKey : public engine::Component {
public:
    // First frame: a window already left (on the start screen, behind the curtain) still counts.
    void Start() override;
    void Update() override;

private:
    // The panel when a pause can open or close now; none over a level-end
    // dialog, behind a curtain or under the Controls screen.
    engine::GameObject* Panel(InGameUIManager& ui);
    void PauseIfLeft(InGameUIManager& ui);

    uint32_t seenLosses_ = 0;
    bool leftPending_ = false;
};
