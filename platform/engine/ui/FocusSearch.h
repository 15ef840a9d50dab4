#pragma once
// Where the keyboard or gamepad focus may go and where an arrow takes it.
//
// A widget can take the focus when a person could press it now: enabled,
// interactable, with a rect of some size, and its centre not covered by
// anything else that takes the pointer (a dialog's backdrop covers the
// menu behind it). Only the top-most canvas that has such widgets counts,
// so a canvas drawn over the others keeps the focus to itself. The touch
// pad's controls, which hold only under a finger, never take the focus.
//
// An arrow goes to the widget whose centre lies that way from the focused
// one's and is nearest, a sideways offset counting twice as much as the
// distance straight ahead, so Down from a button prefers the one below it
// to a nearer one off to the side. Nothing that way: the focus stays.
#include <vector>

#include "platform/engine/ui/CanvasWalk.h"
#include "platform/engine/ui/Rect.h"

namespace engine::ui {

class Selectable;

enum class MoveDirection { Left, Right, Up, Down };

struct FocusTarget {
    Selectable* selectable = nullptr;
    Rect rect;
};

// The widgets that can take the focus, in draw order.
std::vector<FocusTarget> FocusTargets(const std::vector<UiNode>& nodes);

// The first button flagged `firstFocus` among the targets, else the first button, else the
// first target; null when there are none.
Selectable* FirstFocusTarget(const std::vector<FocusTarget>& targets);

// The target an arrow takes the focus to from `from`; null when none lies that way.
Selectable* NextFocusTarget(const std::vector<FocusTarget>& targets, const FocusTarget& from, MoveDirection direction);

}  // namespace engine::ui
