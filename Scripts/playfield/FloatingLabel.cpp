/*
 * Collects the texts of an object and its direct children once in Start, then rescales, fades and
 * lifts them together from a single age counter. Update adds game time to that age and either
 * destroys the object or calls Apply. Apply works out each value from the size, alpha and height
 * stored in Start, so nothing builds up from frame to frame.
 */
#include "Scripts/playfield/FloatingLabel.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace {
// The pop-in: a quick overshoot, then full size. Three sizes only, so the
// front end renders the word three times, not once a frame.
constexpr float kPopSeconds = 0.12f;
float PopScale(float age) {
    if (age < kPopSeconds * 0.5f) return 0.7f;
    if (age < kPopSeconds) return 1.15f;
    return 1.0f;
}
}  // namespace

void FloatingLabel::Start() {
    const auto take = [this](engine::GameObject& o) {
        if (auto* t = o.GetComponent<engine::ui::Text>()) parts_.push_back({t, t->fontSize, t->color.a});
    };
    take(gameObject());
    for (engine::GameObject* child : transform().children()) take(*child);
    rect_ = gameObject().GetComponent<engine::ui::RectTransform>();
    if (rect_) baseTop_ = rect_->anchoredPosition.y;
    Apply();
}

void FloatingLabel::Update() {
    const float dt = engine().deltaTime();
    if (dt <= 0) return;
    age_ += dt;
    if (age_ >= seconds) {
        engine().Destroy(&gameObject());
        return;
    }
    Apply();
}

void FloatingLabel::Apply() {
    const float t = seconds > 0 ? std::clamp(age_ / seconds, 0.0f, 1.0f) : 1.0f;
    const float scale = still ? 1.0f : PopScale(age_);
    // Full until two thirds of the life, then linear down to zero: at t = 0.9 it is 1 - 0.2333 * 3
    // = 0.3.
    const float fade = t < 2.0f / 3.0f ? 1.0f : std::max(0.0f, 1.0f - (t - 2.0f / 3.0f) * 3.0f);
    for (const Part& p : parts_) {
        p.text->fontSize = p.size * scale;
        p.text->color.a = p.alpha * fade;
    }
    if (rect_) rect_->anchoredPosition.y = baseTop_ - (still ? 0.0f : rise * t);
}
