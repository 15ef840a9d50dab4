#pragma once
// What a clearing looks like beyond the kill bursts: a short flash on every
// cleared cell and the points of the clearing over the line's centre. While
// a chain runs (two or more viruses cleared since the pill came in, which is
// what multiplies the points) the field's chain badge shows that count on
// the line; a "CHAIN" word over the badge says what the number is, and the
// points go above both, each in a place of its own. It also keeps the
// level's figures for the level-end dialogs. Everything here is drawn on top of the game: nothing
// feeds back into the field, the score, the timers or the random source,
// so a headless run and a replay play exactly as they would without it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/Rendering.h"

// What the player did in one level, for its end dialog.
struct LevelFigures {
    int virusesKilled = 0;
    int bestChain = 0;   // the longest chain: viruses cleared in one turn; 1 for clearings without one, 0 for none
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
    // killing `kills` viruses; `chain` is the turn's chain so far, the number
    // the chain badge shows (1 when it shows none). `newBadge`: the field put
    // a badge on this line (the second check of a lock reuses the first's,
    // which has its word already).
    void LineScored(const engine::Vector3& centre, int points, int kills, int chain, bool newBadge);
    // A word of the moment over the field ("ALL CLEAR!"), held longer, in a
    // size that stays inside `width` canvas units.
    void Announce(const engine::Vector3& at, const std::string& text, float width);

    LevelFigures Figures() const;

    // Where a world point shows on the canvas (540 x 960, y down).
    static engine::Vector2 CanvasPoint(const engine::Engine& engine, const engine::Vector3& world);

private:
    void Word(const engine::Vector2& at, const std::string& text, float size, const engine::Color& colour,
              float seconds, float width = kWordWidth);
    // Canvas units of one cell's height at `world`.
    float CellHeight(const engine::Vector3& world) const;

    // Moves a word up until it clears the words already placed this frame
    // (the two checks of one lock can score lines a cell apart).
    float ClearOfPlaced(float x, float y, float width, float height);

    static constexpr float kWordWidth = 320;  // wide enough for "+99999" at its largest
    LevelFigures figures_;
    // Where this frame's words went, in canvas units: a few at most, kept without allocating.
    struct Placed {
        float x, y, halfWidth, halfHeight;
    };
    std::array<Placed, 8> placed_{};
    size_t placedCount_ = 0;
    uint64_t placedFrame_ = 0;
    double played_ = 0;
};
