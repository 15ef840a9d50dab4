#include "Scripts/level_screen/VirusCounterLook.h"

#include "platform/engine/GameObject.h"

void VirusCounterLook::Update() { Refresh(); }

void VirusCounterLook::Refresh() {
    auto* anim = gameObject().GetComponent<engine::Animator>();
    if (!anim) return;
    if (won) {
        anim->speed = 1.0f;
        anim->clip.clear();
        if (auto* sprite = gameObject().GetComponent<engine::SpriteRenderer>()) sprite->sprite = clearedSprite;
        return;
    }
    if (anim->GetBool("IsInHitState")) {
        anim->clip = hitClip;
        anim->speed = hitSpeed;
        return;
    }
    anim->speed = 1.0f;
    if (anim->GetBool("IsAllKilled")) {
        // No clip: the renderer's own sprite shows, still.
        anim->clip.clear();
        if (auto* sprite = gameObject().GetComponent<engine::SpriteRenderer>()) sprite->sprite = clearedSprite;
        return;
    }
    anim->clip = idleClip;
}
