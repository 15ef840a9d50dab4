#pragma once
// What a clearing looks like beyond the kill bursts: a short flash on every
// cleared cell, the points of the clearing at the line's centre and, from
// the second clearing of a turn on, a chain label ("2 CHAIN", "3 CHAIN")
// that grows with the chain. It also keeps the level's figures for the
// level-end dialogs. Everything here is drawn on top of the game: nothing
// feeds back into the field, the score, the timers or the random source,
// so a headless run and a replay play exactly as they would without it.
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Rendering.h"

// What the player did in one level, for its end dialog.
struct LevelFigures {
    int virusesKilled = 0;
    int bestChain = 0;   // clearings in one turn; 1 for a single clearing, 0 for none
    int points = 0;      // gained in this level
    float seconds = 0;   // game time the level was in play (not behind the curtain, not paused)
};

class ClearEffects : public engine::Component {
public:
    // --- scene set-up ---
    engine::SpriteId _flashSprite;  // a soft white square the size of a cell
    engine::ObjectRef _labelCanvas; // the canvas the words go on
    bool _reduceMotion = false;     // no slides, no pop-ins, no shakes
    float _flashSeconds = 0.18f;
    float _labelSeconds = 0.9f;

    void Update() override;

    // --- from the field, as it clears ---
    // A cell object at `at` (world) is being removed by a line.
    void CellCleared(const engine::Vector3& at);
    // One check cleared a line worth `points`, centred on `centre` (world),
    // killing `kills` viruses.
    void LineScored(const engine::Vector3& centre, int points, int kills);
    // A new pill came in: the next clearing starts a new chain.
    void TurnStarted();
    // A word of the moment over the field ("ALL CLEAR!"), held longer.
    void Announce(const engine::Vector3& at, const std::string& text);

    int chain() const { return chain_; }
    LevelFigures Figures() const;

    // Where a world point shows on the canvas (540 x 960, y down).
    static engine::Vector2 CanvasPoint(const engine::Engine& engine, const engine::Vector3& world);

private:
    void Word(const engine::Vector2& at, const std::string& text, float size, const engine::Color& colour,
              float seconds);

    int chain_ = 0;
    int64_t chainFrame_ = -1;  // the frame of the chain's last clearing: checks of one frame are one step
    LevelFigures figures_;
    double played_ = 0;
};
