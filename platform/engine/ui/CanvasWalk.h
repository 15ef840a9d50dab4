#pragma once
// Every widget of every canvas in the order the canvases draw: canvases by
// sortingOrder (creation order among equals), each tree depth-first with
// parents before children. Inactive objects and their subtrees are left
// out. The front end draws in this order; the EventSystem looks for the
// pointer's target in the reverse order.
#include <vector>

#include "platform/engine/ui/Rect.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace engine::ui {

class Canvas;

struct UiNode {
    GameObject* object = nullptr;
    Canvas* canvas = nullptr;
    Rect rect;  // canvas units
};

std::vector<UiNode> WalkCanvases(const Engine& engine);
// The same into `out` (cleared first), reusing its storage.
void WalkCanvases(const Engine& engine, std::vector<UiNode>& out);

// The root canvases that draw, in draw order.
std::vector<Canvas*> CanvasesInDrawOrder(const Engine& engine);

}  // namespace engine::ui
