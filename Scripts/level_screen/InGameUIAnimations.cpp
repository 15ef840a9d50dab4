// The virus counters' hit and cleared looks, driven through the icons'
// animation parameters "IsInHitState" and "IsAllKilled".
#include "Scripts/level_screen/InGameUIManager.h"

namespace {
constexpr const char* kHit = "IsInHitState";
constexpr const char* kAllKilled = "IsAllKilled";
}  // namespace

engine::Animator* InGameUIManager::IconAnimator(int code) const {
    const auto objects = ObjectsOf(code);
    if (!objects || !objects->big) return nullptr;
    // Asked every frame (is the hit over?): the search is made once per icon.
    IconCache& kept = iconAnimators_[static_cast<size_t>(code) % iconAnimators_.size()];
    if (kept.icon.get() != objects->big || !kept.animator) {
        kept.icon = objects->big;
        kept.animator = objects->big->GetComponent<engine::Animator>();
    }
    return kept.animator.get();
}

std::optional<InGameUIManager::ColourRoutine> InGameUIManager::RoutineOf(int code) {
    switch (code) {
        case 1: return ColourRoutine{&_redCor, &_redCorWorking};
        case 2: return ColourRoutine{&_blueCor, &_blueCorWorking};
        case 3: return ColourRoutine{&_yellowCor, &_yellowCorWorking};
        case 4: return ColourRoutine{&_purpleCor, &_purpleCorWorking};
        case 5: return ColourRoutine{&_orangeCor, &_orangeCorWorking};
        case 6: return ColourRoutine{&_greenCor, &_greenCorWorking};
        default: return std::nullopt;
    }
}

void InGameUIManager::SetAnimation(int _type, bool _isInHitState, bool _isAllKilledState) {
    const auto own = RoutineOf(_type);
    if (!own) return;
    // Every colour gets a fresh routine; only this colour's is started, and
    // routines already running go on untouched.
    for (int code = 1; code <= 6; ++code) *RoutineOf(code)->cor = AnimateVirus(IconAnimator(code), _isInHitState, _isAllKilledState);
    engine::Animator* anim = IconAnimator(_type);
    if (anim && anim->GetBool(kHit)) {
        // A new kill restarts the hit: the running one must not end it early.
        anim->SetBool(kHit, false);
        StopRoutine(*own->working);
    }
    *own->working = StartRoutine(std::move(*own->cor));
}

engine::Routine InGameUIManager::AnimateVirus(engine::Animator* _anim, bool _isInHitState, bool _isAllKilledState) {
    const engine::Ref<engine::Animator> anim(_anim);
    if (_isInHitState && anim) anim->SetBool(kHit, true);
    co_await engine::WaitForSeconds(kHitSeconds);
    if (!anim) co_return;  // the virus pack went with the run of play
    anim->SetBool(kHit, false);
    if (!_isAllKilledState) co_return;
    anim->SetBool(kAllKilled, true);
    PlaySound("NoMoreViruses");
}

void InGameUIManager::ResetAnimation(int _type) {
    engine::Animator* anim = IconAnimator(_type);
    if (!anim) return;
    anim->SetBool(kHit, false);
    anim->SetBool(kAllKilled, false);
}

void InGameUIManager::SetKilledAllAnimation(int _type) {
    if (engine::Animator* anim = IconAnimator(_type)) anim->SetBool(kAllKilled, true);
}

// A missing icon has nothing to wait for.
bool InGameUIManager::IsAnimationStopped() const {
    const int colours = SixColours() ? 6 : 3;
    for (int code = 1; code <= colours; ++code) {
        const engine::Animator* anim = IconAnimator(code);
        if (anim && !anim->GetBool(kAllKilled)) return false;
    }
    return true;
}

bool InGameUIManager::IsHitAnimationStopped() const {
    const int colours = SixColours() ? 6 : 3;
    for (int code = 1; code <= colours; ++code) {
        const engine::Animator* anim = IconAnimator(code);
        if (anim && anim->GetBool(kHit)) return false;
    }
    return true;
}
