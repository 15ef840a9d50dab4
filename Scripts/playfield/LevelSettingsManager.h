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
    // Sideways auto-repeat while a direction is held: the wait before the
    // second move and the wait between the later ones. The defaults, no extra
    // wait and 120 ms, are the game's own timing, which earlier replays assume.
    static constexpr int kDefaultRepeatDelayMs = 0, kMaxRepeatDelayMs = 500;
    static constexpr int kDefaultRepeatIntervalMs = 120, kMinRepeatIntervalMs = 30, kMaxRepeatIntervalMs = 300;
    int _repeatDelayMs = kDefaultRepeatDelayMs;
    int _repeatIntervalMs = kDefaultRepeatIntervalMs;
    // The optional actions (counter-clockwise turn, hard drop); off, the game is the classic one.
    bool _turnBackEnabled = false;
    bool _hardDropEnabled = false;
    // The touch pad: shown while the last input was a touch, or always, or never.
    enum class TouchPad : int { WhileTouched = 0, Always = 1, Never = 2 };
    TouchPad _touchPad = TouchPad::WhileTouched;
    // Sets both, each clamped to its range (the values may come from a file the player edited).
    void SetRepeatTiming(int delayMs, int intervalMs);

    // Creation: the first holder is kept for the app's life; later copies remove themselves.
    void Awake() override;

    // Stores the three settings, then loads the scene.
    void LoadLevel(const std::string& SceneName, float _vLevel, int _sLevel, bool _is6T);
};
