/*
 * Holds stage and key-repeat settings across scene loads; PillController copies the repeat values
 * in its Start, so a change reaches only pills started later.
 */
#include "Scripts/playfield/LevelSettingsManager.h"

#include <algorithm>

void LevelSettingsManager::Awake() { engine::ClaimPersistentInstance(*this); }

void LevelSettingsManager::LoadLevel(const std::string& SceneName, float _vLevel, int _sLevel, bool _is6T) {
    _virusLevel = _vLevel;
    _speedLevel = _sLevel;
    _is6TypesEnabled = _is6T;
    engine().LoadScene(SceneName);
}

void LevelSettingsManager::SetRepeatTiming(int delayMs, int intervalMs) {
    _repeatDelayMs = std::clamp(delayMs, 0, kMaxRepeatDelayMs);
    // An interval of 10 is stored as 30, which PillController turns into 0.03 s between sideways
    // moves.
    _repeatIntervalMs = std::clamp(intervalMs, kMinRepeatIntervalMs, kMaxRepeatIntervalMs);
}
