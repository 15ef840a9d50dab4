/*
 * Queues value on the axis when pressed, zero when let go.
 */
#include "platform/engine/ui/ControlPadAxis.h"

#include "platform/engine/Engine.h"

namespace engine::ui {

void ControlPadAxis::HeldChanged(bool held) { engine().input().QueueAxis(axis, held ? value : 0.0f); }

}  // namespace engine::ui
