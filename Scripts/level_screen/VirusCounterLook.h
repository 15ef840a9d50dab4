#pragma once
// What a HUD virus counter icon looks like for its two animation parameters:
// the idle loop, a faster hit loop while "IsInHitState" is on, and a still
// cleared picture once "IsAllKilled" is on. The controller only sets the
// parameters; this picks the clip, as an animation state machine would.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Rendering.h"

class VirusCounterLook : public engine::Component {
public:
    std::string idleClip;    // e.g. "VirusRed"
    std::string hitClip;     // e.g. "VirusRedHit"
    engine::SpriteId clearedSprite;
    float hitSpeed = 2.0f;   // the hit loop runs faster than the idle one
    // The field is clear: show the cleared look now, while the parameters
    // still run their course (the level end waits for those, not for this).
    bool won = false;

    void Update() override;
    // Applies the look for the current parameters at once.
    void Refresh();

private:
    engine::Ref<engine::Animator> animator_;
    // The animator's two parameters as of its boolsVersion (none read yet: unknown).
    bool paramsKnown_ = false;
    uint64_t paramsVersion_ = 0;
    bool hit_ = false, allKilled_ = false;
    // What the look was last set for: only this component writes the icon's
    // clip, speed and picture, so while the parameters and the win stay the
    // same there is nothing to set again.
    const engine::Animator* appliedTo_ = nullptr;
    uint64_t appliedVersion_ = 0;
    bool appliedWon_ = false;
};
