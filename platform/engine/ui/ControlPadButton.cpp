/*
 * Passes each change of held on as the button's queued state.
 */
#include "platform/engine/ui/ControlPadButton.h"

#include "platform/engine/Engine.h"

namespace engine::ui {

void ControlPadButton::HeldChanged(bool held) { engine().input().QueueButton(button, held); }

}  // namespace engine::ui
