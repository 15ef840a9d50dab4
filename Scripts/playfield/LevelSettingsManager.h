#pragma once
// Carries the chosen stage settings from the start screen into the level scene.
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"

class LevelSettingsManager : public engine::Component {
public:
    LevelSettingsManager() { needsUpdate_ = false; }

    static inline engine::Instance<LevelSettingsManager> _instance;

    float _virusLevel = 0;
    int _speedLevel = 1;
    bool _is6TypesEnabled = false;

    // Creation: the first holder is kept for the app's life; later copies remove themselves.
    void Awake() override;

    // Stores the three settings, then loads the scene.
    void LoadLevel(const std::string& SceneName, float _vLevel, int _sLevel, bool _is6T);
};
