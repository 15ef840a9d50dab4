/*
 * Narrows the walked canvas nodes to the widgets that can take the focus, then picks one by flag,
 * type or distance. FocusTargets puts each candidate through the same raycast as the pointer, and
 * its list is what the other two functions choose from. Nothing is kept between calls, and the
 * pointers in a list belong to the game objects, so a list is good only while those widgets live.
 */
#include "platform/engine/ui/FocusSearch.h"

#include <cmath>
#include <limits>

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"

namespace engine::ui {
namespace {

// Centres closer than this along the arrow count as level with each other.
constexpr float kMinAhead = 0.5f;
// With 2, a button 100 straight below scores 100 and beats one 40 below and 40 aside, which scores
// 40 + 2 * 40 = 120.
constexpr float kSidewaysWeight = 2;

float CentreX(const Rect& r) { return r.x + r.width / 2; }
float CentreY(const Rect& r) { return r.y + r.height / 2; }

// Tests the centre alone, so a half-covered widget still counts while its middle is free. No hit
// at all means nothing lies over it, which passes too.
bool Reachable(const std::vector<UiNode>& nodes, const Selectable& s, const Rect& rect) {
    const UiHit hit = EventSystem::Raycast(nodes, CentreX(rect), CentreY(rect));
    return !hit.object || hit.selectable == &s;
}

// Insets larger than the parent give a negative size, so the test is for above zero, not just
// unequal to zero.
bool CanFocus(const Selectable& s, const Rect& rect) {
    return s.enabled && s.interactable && !s.holdsUnderPointer() && rect.width > 0 && rect.height > 0;
}

}  // namespace

std::vector<FocusTarget> FocusTargets(const std::vector<UiNode>& nodes) {
    std::vector<FocusTarget> all;
    // Runs parallel to `all`: canvases[i] is the canvas of all[i], so the two must be pushed
    // together.
    std::vector<const Canvas*> canvases;
    for (const UiNode& node : nodes) {
        for (const auto& c : node.object->components()) {
            auto* s = dynamic_cast<Selectable*>(c.get());
            if (!s || !CanFocus(*s, node.rect) || !Reachable(nodes, *s, node.rect)) continue;
            all.push_back({s, node.rect});
            canvases.push_back(node.canvas);
        }
    }
    // back() below needs at least one entry.
    if (all.empty()) return all;
    // Nodes come canvas by canvas in draw order: the last target's canvas is the top-most with any.
    const Canvas* top = canvases.back();
    std::vector<FocusTarget> out;
    for (size_t i = 0; i < all.size(); ++i)
        if (canvases[i] == top) out.push_back(all[i]);
    return out;
}

Selectable* FirstFocusTarget(const std::vector<FocusTarget>& targets) {
    // Two passes, so a flagged button wins even when plain buttons come before it in draw order.
    for (const FocusTarget& t : targets)
        if (auto* b = dynamic_cast<Button*>(t.selectable); b && b->firstFocus) return b;
    for (const FocusTarget& t : targets)
        if (dynamic_cast<Button*>(t.selectable)) return t.selectable;
    return targets.empty() ? nullptr : targets.front().selectable;
}

Selectable* NextFocusTarget(const std::vector<FocusTarget>& targets, const FocusTarget& from, MoveDirection direction) {
    float dirX = 0, dirY = 0;  // canvas y grows downwards
    switch (direction) {
        case MoveDirection::Left: dirX = -1; break;
        case MoveDirection::Right: dirX = 1; break;
        case MoveDirection::Up: dirY = -1; break;
        case MoveDirection::Down: dirY = 1; break;
    }
    Selectable* best = nullptr;
    float bestScore = std::numeric_limits<float>::infinity();
    for (const FocusTarget& t : targets) {
        if (t.selectable == from.selectable) continue;
        const float dx = CentreX(t.rect) - CentreX(from.rect);
        const float dy = CentreY(t.rect) - CentreY(from.rect);
        const float ahead = dx * dirX + dy * dirY;
        // Drops what lies behind as well, since its distance ahead is negative.
        if (ahead < kMinAhead) continue;
        // The offset across the arrow. For Down (0, 1) with dx 30 and dy 80, ahead is 80 and
        // sideways 30, a score of 140.
        const float sideways = std::fabs(dx * dirY - dy * dirX);
        const float score = ahead + kSidewaysWeight * sideways;
        // Strictly less, so on a tie the earlier widget in draw order stays.
        if (score < bestScore) {
            bestScore = score;
            best = t.selectable;
        }
    }
    return best;
}

}  // namespace engine::ui
