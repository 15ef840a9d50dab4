#include "Scripts/level_screen/VirusCounterLook.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"

void VirusCounterLook::Update() {
    // The state reads the animator's parameters, not the clip picked here:
    // unseen, the icon changes only when the win sets it (Refresh).
    if (!engine().lookUpdates()) {
        StopUpdates();
        return;
    }
    Refresh();
}

namespace {
// Assigned only when it differs: this runs every frame and mostly changes nothing.
void Set(std::string& to, const std::string& from) {
    if (to != from) to = from;
}
}  // namespace

void VirusCounterLook::Refresh() {
    // Found once (and again only if it goes): a component search every frame, per counter, adds up.
    if (!animator_) {
        animator_ = gameObject().GetComponent<engine::Animator>();
        paramsKnown_ = false;
    }
    engine::Animator* anim = animator_.get();
    if (!anim) return;
    if (!paramsKnown_ || paramsVersion_ != anim->boolsVersion()) {
        hit_ = anim->GetBool("IsInHitState");
        allKilled_ = anim->GetBool("IsAllKilled");
        paramsVersion_ = anim->boolsVersion();
        paramsKnown_ = true;
    } else if (appliedTo_ == anim && appliedVersion_ == paramsVersion_ && appliedWon_ == won) {
        return;
    }
    appliedTo_ = anim;
    appliedVersion_ = paramsVersion_;
    appliedWon_ = won;
    if (won) {
        anim->speed = 1.0f;
        anim->clip.clear();
        if (auto* sprite = gameObject().GetComponent<engine::SpriteRenderer>()) sprite->sprite = clearedSprite;
        return;
    }
    if (hit_) {
        Set(anim->clip, hitClip);
        anim->speed = hitSpeed;
        return;
    }
    anim->speed = 1.0f;
    if (allKilled_) {
        // No clip: the renderer's own sprite shows, still.
        anim->clip.clear();
        if (auto* sprite = gameObject().GetComponent<engine::SpriteRenderer>()) Set(sprite->sprite, clearedSprite);
        return;
    }
    Set(anim->clip, idleClip);
}
