#pragma once
// Where a widget sits, in canvas units (origin top-left, y down), relative to
// the rect of its nearest ancestor that has one (or the whole canvas).
//
// The scheme, spelled out once:
//   - anchorMin / anchorMax pick a span of the parent rect, as fractions
//     (0,0 top-left, 1,1 bottom-right). Equal anchors pin a point.
//   - sizeDelta is added to that span: with a pinned point it is the size;
//     with full-stretch anchors (0,0)-(1,1) it is minus the total inset.
//   - pivot is the widget's own reference point, as fractions of its size.
//   - anchoredPosition moves the pivot away from the anchor span's matching
//     point (the point at `pivot` fractions of the span).
//   - the object's transform localScale (x, y) scales the rect about its
//     pivot, and so everything inside it: a cheap pop or squash animation.
// The helpers below cover the usual cases; set the fields by hand for others.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ui/Rect.h"

namespace engine::ui {

class RectTransform : public Component {
public:
    RectTransform() {
        needsStart_ = false;
        needsUpdate_ = false;
    }

    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};

    // Top-left corner at (x, y) of the parent rect, fixed size.
    RectTransform& SetTopLeft(float x, float y, float width, float height);
    // Pins the widget's pivot to the parent's point `anchor` (fractions), moved by `offset`.
    RectTransform& SetAnchored(Vector2 anchor, Vector2 pivotFraction, Vector2 offset, float width, float height);
    // Fills the parent rect less the given insets.
    RectTransform& Stretch(float left = 0, float top = 0, float right = 0, float bottom = 0);

    // This widget's rect, given its parent's.
    Rect RectIn(const Rect& parent) const;
    // This widget's rect on its canvas, walking up the hierarchy.
    Rect CanvasRect() const;
};

}  // namespace engine::ui
