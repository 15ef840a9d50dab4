#pragma once
// A short-lived world sprite (a cell's flash, a spark of the win): it grows
// from `startScale` to `endScale` and fades from `startAlpha` to nothing over
// `seconds` of game time, drifting by `drift` world units a second, then
// removes its object. Game time, so a paused level holds it where it is.
#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Rendering.h"

class FadeOut : public engine::Component {
public:
    float seconds = 0.2f;
    float startAlpha = 1.0f;
    float startScale = 1.0f;
    float endScale = 1.0f;
    engine::Vector3 drift{0, 0, 0};

    void Start() override;
    void Update() override;
    float age() const { return age_; }

private:
    void Apply();
    float age_ = 0;
    engine::SpriteRenderer* sprite_ = nullptr;
};
