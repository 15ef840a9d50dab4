/*
 * Flattens the canvas trees into one list by a depth-first walk that hands each widget's resolved
 * rect down to its children as their parent rect. Root canvases are picked and sorted first, then
 * each tree is appended whole, so a later canvas's nodes all follow an earlier one's.
 */
#include "platform/engine/ui/CanvasWalk.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

bool InsideAnotherCanvas(const GameObject& obj) {
    for (const GameObject* p = obj.transform().parent(); p; p = p->transform().parent())
        if (p->GetComponent<Canvas>()) return true;
    return false;
}

void Walk(GameObject& obj, Canvas& canvas, const Rect& parentRect, std::vector<UiNode>& out) {
    if (!obj.activeSelf()) return;
    const RectTransform* rt = obj.GetComponent<RectTransform>();
    // An object without a RectTransform passes its parent's rect through, so widgets below it
    // still have one to resolve against.
    const Rect rect = rt ? rt->RectIn(parentRect) : parentRect;
    out.push_back({&obj, &canvas, rect});
    for (GameObject* child : obj.transform().children()) Walk(*child, canvas, rect, out);
}

}  // namespace

std::vector<Canvas*> CanvasesInDrawOrder(const Engine& engine) {
    std::vector<Canvas*> roots;
    for (Canvas* c : engine.FindObjectsOfType<Canvas>())
        if (c->enabled && !c->gameObject().condemned() && !InsideAnotherCanvas(c->gameObject())) roots.push_back(c);
    // Stable, so canvases with equal sortingOrder keep the order FindObjectsOfType gave.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return roots;
}

std::vector<UiNode> WalkCanvases(const Engine& engine) {
    std::vector<UiNode> out;
    WalkCanvases(engine, out);
    return out;
}

void WalkCanvases(const Engine& engine, std::vector<UiNode>& out) {
    out.clear();
    for (Canvas* canvas : CanvasesInDrawOrder(engine)) {
        GameObject& root = canvas->gameObject();
        // The root gets the full screen rect without its own RectTransform being consulted.
        out.push_back({&root, canvas, Canvas::ScreenRect()});
        for (GameObject* child : root.transform().children()) Walk(*child, *canvas, Canvas::ScreenRect(), out);
    }
}

}  // namespace engine::ui
