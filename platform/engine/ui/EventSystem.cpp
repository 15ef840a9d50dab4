#include "platform/engine/ui/EventSystem.h"

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Graphic.h"

namespace engine::ui {
namespace {

bool TakesPointer(const GameObject& obj) {
    for (const auto& c : obj.components()) {
        const auto* g = dynamic_cast<const Graphic*>(c.get());
        if (g && g->enabled && g->raycastTarget) return true;
    }
    return false;
}

Selectable* NearestSelectable(GameObject* obj) {
    for (GameObject* o = obj; o; o = o->transform().parent())
        for (const auto& c : o->components())
            if (auto* s = dynamic_cast<Selectable*>(c.get()); s && s->enabled) return s;
    return nullptr;
}

}  // namespace

void EventSystem::Awake() {
    if (!current) current = this;
}

bool EventSystem::IsWorking() {
    EventSystem* cur = current.get();
    if (cur == this) return true;
    if (cur && cur->isActiveAndEnabled()) return false;
    current = this;
    return true;
}

UiHit EventSystem::Raycast(const std::vector<UiNode>& nodes, float x, float y) {
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) {
        if (!it->rect.Contains(x, y) || !TakesPointer(*it->object)) continue;
        UiHit hit{it->object, NearestSelectable(it->object), it->rect};
        if (hit.selectable) {
            for (const UiNode& n : nodes)
                if (n.object == &hit.selectable->gameObject()) hit.rect = n.rect;
        }
        return hit;
    }
    return {};
}

Rect EventSystem::RectOf(const std::vector<UiNode>& nodes, const Selectable& s) const {
    for (const UiNode& n : nodes)
        if (n.object == &s.gameObject()) return n.rect;
    return {};
}

PointerEvent EventSystem::EventFor(const Rect& rect) const {
    const PointerState& p = engine().input().Pointer();
    return {p.x, p.y, rect};
}

void EventSystem::SetSelected(Selectable* s) {
    Selectable* old = selected_.get();
    if (old == s) return;
    selected_ = s;
    if (old) old->OnDeselect();
    if (s && selected_.get() == s) s->OnSelect();
}

void EventSystem::SetHovered(Selectable* s) {
    Selectable* old = hovered_.get();
    if (old == s) return;
    hovered_ = s;
    if (old) old->OnPointerExit();
    if (s) s->OnPointerEnter();
}

void EventSystem::Update() {
    if (!IsWorking()) return;
    if (Selectable* s = selected_.get()) {
        if (s->isActiveAndEnabled())
            s->OnUpdateSelected();
        else
            SetSelected(nullptr);
    }
    if (Selectable* p = pressed_.get(); p && !p->isActiveAndEnabled()) {
        p->OnPointerUp(EventFor({}));
        pressed_.reset();
    }

    const PointerState& pointer = engine().input().Pointer();
    const std::vector<UiNode> nodes = WalkCanvases(engine());
    const UiHit hit = pointer.present ? Raycast(nodes, pointer.x, pointer.y) : UiHit{};
    Selectable* over = hit.selectable && hit.selectable->interactable ? hit.selectable : nullptr;
    SetHovered(over);

    if (pointer.pressed) PointerDown(over, hit);
    if (pointer.down && !pointer.pressed) SlideHold(over, hit);
    if (Selectable* p = pressed_.get(); p && pointer.down) p->OnDrag(EventFor(RectOf(nodes, *p)));
    // Let go on a release, and also when the pointer went away without one
    // (the window lost focus): a held control must not stay held.
    if (pressed_ && (pointer.released || !pointer.down)) Release(over);
}

void EventSystem::PointerDown(Selectable* target, const UiHit& hit) {
    SetSelected(target);
    if (!target) return;
    pressed_ = target;
    target->OnPointerDown(EventFor(hit.rect));
}

void EventSystem::SlideHold(Selectable* over, const UiHit& hit) {
    Selectable* p = pressed_.get();
    if (p == over) return;
    if (p && p->holdsUnderPointer()) {
        p->OnPointerUp(EventFor(hit.rect));
        pressed_.reset();
        p = nullptr;
    }
    if (!p && over && over->holdsUnderPointer()) {
        pressed_ = over;
        over->OnPointerDown(EventFor(hit.rect));
    }
}

void EventSystem::Release(Selectable* over) {
    Selectable* p = pressed_.get();
    pressed_.reset();
    if (!p) return;
    p->OnPointerUp(EventFor({}));
    if (p == over && engine().input().Pointer().released) p->OnPointerClick();
}

}  // namespace engine::ui
