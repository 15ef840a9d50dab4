#include "Scripts/level_screen/WideLayout.h"

#include <cmath>

#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"

float WideLayout::ShiftFor(const engine::ui::Rect& view, const Item& item) {
    const float left = -view.x;                                          // room left of the canvas
    const float right = view.right() - engine::ui::Canvas::kWidth;     // and right of it
    const float room = item.side < 0 ? left : right;
    if (left < kMinRoom || right < kMinRoom) return 0;
    // Centred in the room, but never so far out that the eye leaves the field for it.
    const float out = std::fmin(room / 2, kMaxReach);
    const float target = item.side < 0 ? -out : engine::ui::Canvas::kWidth + out;
    return target - item.centreX;
}

void WideLayout::Update() {
    const engine::ui::Rect& view = engine().viewArea();
    // Unseen, the view never changes after this first lay-out.
    if (!engine().lookUpdates()) StopUpdates();
    if (view == laidOutFor_ && applied_.size() == items.size()) return;
    laidOutFor_ = view;
    applied_.resize(items.size(), 0.0f);
    for (size_t i = 0; i < items.size(); ++i) {
        engine::GameObject* obj = items[i].object.get();
        if (!obj) continue;
        const float shift = ShiftFor(view, items[i]);
        const float delta = shift - applied_[i];
        applied_[i] = shift;
        if (delta == 0) continue;
        if (items[i].world) {
            obj->transform().localPosition.x += delta / kCanvasUnitsPerWorldUnit;
        } else if (auto* rect = obj->GetComponent<engine::ui::RectTransform>()) {
            rect->anchoredPosition.x += delta;
        }
    }
}
