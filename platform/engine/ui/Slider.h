#pragma once
// A horizontal slider from minValue (left) to maxValue (right). A press
// jumps the value to the pointer and dragging follows it. With wholeNumbers
// the value is rounded to an integer. SetValue notifies onValueChanged when
// the value changes (as the player's drag does); SetValueWithoutNotify
// does not.
//
// It lays out its own parts: `fillRect` spans from the left edge of its
// parent to the value, `handleRect` sits at the value along its parent's
// rect, and a press or drag maps the pointer across that same rect.
#include "platform/engine/GameObject.h"  // ObjectRef, resolved inline
#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Selectable.h"

namespace engine::ui {

class Slider : public Selectable {
public:
    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Event<float> onValueChanged;

    float value() const { return value_; }
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    // 0 at minValue, 1 at maxValue.
    float normalizedValue() const;

    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // Changing the range or the rounding keeps the value inside it (without notifying).
    void SetRange(float minV, float maxV);
    void SetWholeNumbers(bool whole);

    void Awake() override { UpdateVisuals(); }
    void Update() override;
    void OnPointerDown(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

private:
    float Clamp(float v) const;
    void Set(float v, bool notify);
    void SetFromPointer(const PointerEvent& e);
    void UpdateVisuals();

    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
};

}  // namespace engine::ui
