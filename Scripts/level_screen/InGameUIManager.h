#pragma once
// The in-level screen controller: score, per-colour counters, level and
// speed, the level-end dialogs and the in-level settings panel.
//
// This first version keeps what the playfield reports and answers its
// questions; the screen objects, animations and dialogs grow on top of it.
#include <array>

#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"

class InGameUIManager : public engine::Component {
public:
    InGameUIManager() { needsUpdate_ = false; }

    static inline engine::Instance<InGameUIManager> _instance;
    bool _initialized = false;

    void Awake() override;

    // --- what the playfield and the score keeper call ---
    void UpdateScoreText(int Score);
    void SetVirusesCount(int _type, int _count);
    void SetAnimation(int _type, bool _isInHitState, bool _isAllKilledState);
    void ResetAnimation(int _type);
    void SetKilledAllAnimation(int _type);
    bool IsAnimationStopped() const;
    bool IsHitAnimationStopped() const;
    bool IsLevelCompleteUIShowed() const { return _levelCompleteShowing; }
    bool IsLevelFailedUIShowed() const { return _levelFailedShowing; }
    void ShowLevelCompleteUI();
    void ShowLevelFailedUI();

    // --- read back by the headless runner and tests ---
    int shownScore() const { return _shownScore; }
    int shownCount(int code) const { return code >= 1 && code <= 6 ? _shownCounts[static_cast<size_t>(code - 1)] : 0; }
    bool clearedLook(int code) const { return code >= 1 && code <= 6 && _cleared[static_cast<size_t>(code - 1)]; }

private:
    int _shownScore = 0;
    std::array<int, 6> _shownCounts{};
    std::array<bool, 6> _cleared{};
    bool _levelCompleteShowing = false;
    bool _levelFailedShowing = false;
};
