#include "Scripts/playfield/LevelSettingsManager.h"

void LevelSettingsManager::Awake() { engine::ClaimPersistentInstance(*this); }

void LevelSettingsManager::LoadLevel(const std::string& SceneName, float _vLevel, int _sLevel, bool _is6T) {
    _virusLevel = _vLevel;
    _speedLevel = _sLevel;
    _is6TypesEnabled = _is6T;
    engine().LoadScene(SceneName);
}
