/*
 * Fades and scales an object over its lifetime, then destroys it. Start applies the look of age
 * zero; each later step ages, drifts and reapplies it.
 */
#include "Scripts/playfield/FadeOut.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Rendering.h"

void FadeOut::Start() {
    sprite_ = gameObject().GetComponent<engine::SpriteRenderer>();
    Apply();
}

void FadeOut::Update() {
    const float dt = engine().deltaTime();
    // A step of 0 holds age and drift still.
    if (dt <= 0) return;
    age_ += dt;
    if (drift.x != 0 || drift.y != 0) transform().Translate({drift.x * dt, drift.y * dt, 0});
    if (age_ >= seconds) {
        engine().Destroy(&gameObject());
        return;
    }
    Apply();
}

void FadeOut::Apply() {
    // Zero seconds counts as finished, avoiding a division by zero.
    const float t = seconds > 0 ? std::clamp(age_ / seconds, 0.0f, 1.0f) : 1.0f;
    const float scale = startScale + (endScale - startScale) * t;
    transform().localScale = {scale, scale, 1};
    if (sprite_) sprite_->color.a = startAlpha * (1 - t);
}
