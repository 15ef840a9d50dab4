#pragma once
// The moment the last virus goes: the counters show their cleared looks at
// once, the field says so and sparkles rise over it through the wait before
// the level-complete dialog. The counters' own animation parameters, which
// the level end waits for, are not touched: only what is drawn changes.
#include <cstdint>

#include "platform/engine/Component.h"
#include "platform/engine/Rendering.h"

class ClearEffects;
class GameFieldController;

class WinCelebration : public engine::Component {
public:
    // --- scene set-up ---
    GameFieldController* _field = nullptr;
    ClearEffects* _effects = nullptr;
    engine::SpriteId _sparkSprite;
    float _sparkEvery = 0.12f;  // seconds of game time

    void Start() override;
    void Update() override;

    bool celebrating() const { return celebrating_; }

private:
    void Begin();
    void Spark();
    static void ShowCountersWon(engine::Engine& engine, bool won);

    bool sawViruses_ = false;
    bool celebrating_ = false;
    float untilSpark_ = 0;
    uint32_t sparkSeed_ = 0x9E3779B9u;  // its own sequence: the game's random source stays untouched
};
