#pragma once
// The running score of a run of play: survives level reloads, goes with the
// curtain back to the start screen.
#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"

class ScoreManager : public engine::Component {
public:
    ScoreManager() { needsUpdate_ = false; }

    static inline engine::Instance<ScoreManager> _instance;

    bool _initialized = false;
    int TotalScore = 0;

    void Awake() override;
    // First frame: a continued game resumes the saved score.
    void Start() override;

    void AddScore(int _score);
    // A level restart: back to 0, and the next save starts the level from 0.
    void ReloadScore();

    // The HUD shows six digits; the total itself is not capped.
    static constexpr int kDisplayCap = 999999;
};
