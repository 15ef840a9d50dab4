#pragma once
// Makes a falling half glide: the cascade moves a half a whole cell at a
// time, every 0.2 s; this draws its looks trailing behind and catching up
// over that step, then dipping a little as it lands. Only the looks (the
// half's children) move; the half itself, its cell and everything the game
// reads stay where the field put them. The active pill is left alone: its
// steps follow the player's keys and must show at once; it only dips as it
// locks.
#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"

class ClearEffects;
class PillController;

class HalfSlide : public engine::Component {
public:
    static constexpr float kStepSeconds = 0.2f;   // one cascade step
    static constexpr float kSettleSeconds = 0.14f;
    static constexpr float kSettleDepth = 0.09f;  // world units, about 4 pixels

    void Start() override;
    void Update() override;

    // How far (world units, upward) the looks are drawn from the half.
    float offset() const { return offset_; }

private:
    bool MovesWithPlayer() const;
    bool MotionAllowed() const;
    void Place(float y);

    ClearEffects* effects_ = nullptr;
    engine::Ref<PillController> pill_;  // the pill this half came with
    const engine::GameObject* pillObject_ = nullptr;  // its object, compared only, never followed
    bool wasActive_ = false;
    float lastY_ = 0;
    float trail_ = 0;         // cells still to glide through
    float settle_ = -1;       // seconds into the landing dip, or -1
    float offset_ = 0;
    bool placed_ = false;     // the looks sit off their resting place
};
