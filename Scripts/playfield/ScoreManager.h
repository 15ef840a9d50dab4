#pragma once
// The running score of a run of play: survives level reloads, goes with the
// curtain back to the start screen.
//
// It knows neither the saves nor the HUD: the scene that makes it says where
// a continued game's score comes from and where the total is shown. A keeper
// without them starts from 0 and shows nothing.
#include <functional>

#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"

class ScoreManager : public engine::Component {
public:
    ScoreManager() { needsUpdate_ = false; }

    static inline engine::Instance<ScoreManager> _instance;

    bool _initialized = false;
    int TotalScore = 0;
    // The total when the current level began: what the level-end dialog
    // calls "points this level" is counted from here, so it is the same
    // figure the score display gained, whatever the points came from.
    int _levelStartScore = 0;

    // The score a continued game resumes at its first frame, 0 otherwise.
    std::function<int()> startingScore;
    // A restart: the level begins again from 0, and so does its next save.
    std::function<void()> startingScoreDropped;
    // The total as the HUD shows it (capped to its six digits), after every change.
    std::function<void(int)> showScore;

    void Awake() override;
    // First frame: a continued game resumes the saved score.
    void Start() override;

    void AddScore(int _score);
    // A level restart: back to 0, and the next save starts the level from 0.
    void ReloadScore();
    // Points gained since the current level scene was loaded.
    int LevelScore() const;

    // The HUD shows six digits; the total itself is not capped.
    static constexpr int kDisplayCap = 999999;
};
