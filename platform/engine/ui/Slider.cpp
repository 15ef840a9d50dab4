#include "platform/engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

float Slider::normalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0f; }

float Slider::Clamp(float v) const {
    if (whole_) v = std::round(v);
    const float lo = whole_ ? std::ceil(min_) : min_;
    const float hi = whole_ ? std::floor(max_) : max_;
    return std::clamp(v, lo, std::max(lo, hi));
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetRange(float minV, float maxV) {
    if (!std::isfinite(minV) || !std::isfinite(maxV) || maxV < minV) return;
    min_ = minV;
    max_ = maxV;
    Set(value_, false);
}

void Slider::SetWholeNumbers(bool whole) {
    whole_ = whole;
    Set(value_, false);
}

void Slider::Set(float v, bool notify) {
    if (!std::isfinite(v)) return;  // a NaN from outside must not poison the value
    const float next = Clamp(v);
    const bool changed = next != value_;
    value_ = next;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value_);
}

void Slider::Update() {
    Selectable::Update();
    UpdateVisuals();
}

void Slider::OnPointerDown(const PointerEvent& e) {
    Selectable::OnPointerDown(e);
    if (interactable) SetFromPointer(e);
}

void Slider::OnDrag(const PointerEvent& e) {
    if (interactable) SetFromPointer(e);
}

void Slider::SetFromPointer(const PointerEvent& e) {
    // The value is where the knob's centre would be under the pointer: the
    // knob travels across its parent's rect (which may be narrower than the
    // slider, so the knob stays on the track at both ends).
    Rect travel = e.rect;
    if (const RectTransform* handle = handleRect.get())
        if (const GameObject* area = handle->transform().parent())
            if (const auto* r = area->GetComponent<RectTransform>()) travel = r->CanvasRect();
    if (travel.width <= 0) return;
    const float t = std::clamp((e.x - travel.x) / travel.width, 0.0f, 1.0f);
    Set(min_ + t * (max_ - min_), true);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.get()) {
        fill->anchorMin = {0, 0};
        fill->anchorMax = {t, 1};
        fill->pivot = {0, 0.5f};
        fill->anchoredPosition = {0, 0};
        fill->sizeDelta = {0, 0};
    }
    if (RectTransform* handle = handleRect.get()) {
        handle->anchorMin = {t, 0.5f};
        handle->anchorMax = {t, 0.5f};
        handle->pivot = {0.5f, 0.5f};
        handle->anchoredPosition = {0, 0};
    }
}

}  // namespace engine::ui
