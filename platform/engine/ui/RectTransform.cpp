/*
 * Computes widget rects from anchors, pivot, offset and size. The setters fill those fields for
 * common layouts and return the object for chaining; RectIn solves one level against a given
 * parent rect, and CanvasRect repeats that up the hierarchy. Nothing is cached, so a changed field
 * counts from the next call.
 */
#include "platform/engine/ui/RectTransform.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/ui/Canvas.h"

namespace engine::ui {

RectTransform& RectTransform::SetTopLeft(float x, float y, float width, float height) {
    return SetAnchored({0, 0}, {0, 0}, {x, y}, width, height);
}

RectTransform& RectTransform::SetAnchored(Vector2 anchor, Vector2 pivotFraction, Vector2 offset, float width,
                                          float height) {
    anchorMin = anchorMax = anchor;
    pivot = pivotFraction;
    anchoredPosition = offset;
    sizeDelta = {width, height};
    return *this;
}

RectTransform& RectTransform::Stretch(float left, float top, float right, float bottom) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    pivot = {0, 0};
    anchoredPosition = {left, top};
    // Insets of 10 left and 30 right in a parent 200 wide give -40, so the width is 160, starting
    // at 10.
    sizeDelta = {-(left + right), -(top + bottom)};
    return *this;
}

Rect RectTransform::RectIn(const Rect& parent) const {
    const float spanX0 = parent.x + anchorMin.x * parent.width;
    const float spanY0 = parent.y + anchorMin.y * parent.height;
    const float spanW = (anchorMax.x - anchorMin.x) * parent.width;
    const float spanH = (anchorMax.y - anchorMin.y) * parent.height;
    const Vector3 scale = transform().localScale;
    const float w = (spanW + sizeDelta.x) * scale.x;
    const float h = (spanH + sizeDelta.y) * scale.y;
    // The pivot point uses the unscaled span, so scaling leaves it in place. Centred in a parent
    // 400 wide, a width of 100 at scale 2 becomes 200 around 200: x runs from 100 to 300.
    const float pivotX = spanX0 + pivot.x * spanW + anchoredPosition.x;
    const float pivotY = spanY0 + pivot.y * spanH + anchoredPosition.y;
    return {pivotX - pivot.x * w, pivotY - pivot.y * h, w, h};
}

Rect RectTransform::CanvasRect() const {
    const GameObject* parent = transform().parent();
    // Plain grouping objects, with neither component, are passed over.
    while (parent && !parent->GetComponent<RectTransform>() && !parent->GetComponent<Canvas>())
        parent = parent->transform().parent();
    // The canvas test comes first, so a RectTransform on the canvas object itself has no effect on
    // its children.
    if (!parent || parent->GetComponent<Canvas>()) return RectIn(Canvas::ScreenRect());
    return RectIn(parent->GetComponent<RectTransform>()->CanvasRect());
}

}  // namespace engine::ui
