#pragma once
// The save controller: saves and continues games, keeps the best score.
// This first version answers what the playfield relies on.
#include "platform/engine/Engine.h"
#include "platform/engine/Singleton.h"

class SaveManager : public engine::Component {
public:
    SaveManager() { needsUpdate_ = false; }

    static inline engine::Instance<SaveManager> _instance;

    // The score the level being played started with; the next save carries it.
    int _previousScore = 0;

    void Awake() override { engine::ClaimPersistentInstance(*this); }

    // The score of the saved game being continued, or 0.
    int GetScore() const { return _continuedScore; }

    // Set when a saved game is being continued.
    int _continuedScore = 0;
};
