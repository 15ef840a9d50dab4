#include "Scripts/level_screen/InGameUIManager.h"

namespace {
bool ValidCode(int code) { return code >= 1 && code <= 6; }
size_t Slot(int code) { return static_cast<size_t>(code - 1); }
}  // namespace

void InGameUIManager::Awake() {
    engine::ClaimPersistentInstance(*this);
    engine::DestroyUninitializedDuplicates<InGameUIManager>(engine());
    _initialized = true;
}

void InGameUIManager::UpdateScoreText(int Score) {
    if (Score < 0 || Score > 999999) return;  // six digits at most
    _shownScore = Score;
}

void InGameUIManager::SetVirusesCount(int _type, int _count) {
    if (ValidCode(_type)) _shownCounts[Slot(_type)] = _count;
}

void InGameUIManager::SetAnimation(int _type, bool /*_isInHitState*/, bool _isAllKilledState) {
    if (ValidCode(_type) && _isAllKilledState) _cleared[Slot(_type)] = true;
}

void InGameUIManager::ResetAnimation(int _type) {
    if (ValidCode(_type)) _cleared[Slot(_type)] = false;
}

void InGameUIManager::SetKilledAllAnimation(int _type) {
    if (ValidCode(_type)) _cleared[Slot(_type)] = true;
}

bool InGameUIManager::IsAnimationStopped() const { return true; }
bool InGameUIManager::IsHitAnimationStopped() const { return true; }

void InGameUIManager::ShowLevelCompleteUI() { _levelCompleteShowing = true; }
void InGameUIManager::ShowLevelFailedUI() { _levelFailedShowing = true; }
