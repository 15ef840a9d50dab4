/*
 * Waits for the count of objects tagged Virus to drop to 0 and then celebrates for as long as the
 * component is updated. Begin runs once: it marks the counters as won, announces the clear and
 * zeroes the spark timer, so the first spark comes in the next update with time passing. Update
 * then spends game time on calls to Spark.
 */
#include "Scripts/playfield/WinCelebration.h"

#include "Scripts/level_screen/VirusCounterLook.h"
#include "Scripts/playfield/ClearEffects.h"
#include "Scripts/playfield/FadeOut.h"
#include "Scripts/playfield/GameFieldController.h"
#include "platform/engine/Engine.h"

void WinCelebration::ShowCountersWon(engine::Engine& engine, bool won) {
    for (VirusCounterLook* look : engine.FindObjectsOfType<VirusCounterLook>(true)) {
        look->won = won;
        look->Refresh();
    }
}

// The counters belong to the kept virus pack: the last level's win must not
// show on this one's.
void WinCelebration::Start() { ShowCountersWon(engine(), false); }

void WinCelebration::Update() {
    if (!_field) return;
    const int left = engine().CountWithTag("Virus");
    // A field not yet filled also counts 0, so at least one virus must have been seen before 0
    // means a win.
    if (left > 0) sawViruses_ = true;
    if (!celebrating_) {
        if (sawViruses_ && left == 0) Begin();
        return;
    }
    const float dt = engine().deltaTime();
    if (dt <= 0) return;
    untilSpark_ -= dt;
    // The remainder carries over, so the rate does not depend on frame length: from 0, a 0.25 s
    // frame at 0.12 s a spark goes -0.25, -0.13, -0.01, 0.11 and makes three. _sparkEvery must be
    // above 0 for the loop to end.
    while (untilSpark_ <= 0) {
        Spark();
        untilSpark_ += _sparkEvery;
    }
}

void WinCelebration::Begin() {
    celebrating_ = true;
    ShowCountersWon(engine(), true);
    if (_effects) {
        // The middle of the field itself, between its middle cells, and no wider than its cells.
        const engine::Vector3 low = _field->CellCentre(0, 0), high = _field->CellCentre(_field->_width - 1, _field->_height - 1);
        const engine::Vector3 middle{(low.x + high.x) / 2, (low.y + high.y) / 2, low.z};
        const float left = ClearEffects::CanvasPoint(engine(), {low.x - 0.5f, middle.y, middle.z}).x;
        const float right = ClearEffects::CanvasPoint(engine(), {high.x + 0.5f, middle.y, middle.z}).x;
        _effects->Announce(middle, "ALL CLEAR!", right - left);
    }
    untilSpark_ = 0;
}

void WinCelebration::Spark() {
    if (_sparkSprite.empty()) return;
    // A small linear congruential sequence spreads the sparkles over the field.
    const auto next = [this] {
        // The seed wraps at 32 bits. Its top 24 bits fit a float exactly, so the result runs from
        // 0 to just under 1.
        sparkSeed_ = sparkSeed_ * 1664525u + 1013904223u;
        return static_cast<float>(sparkSeed_ >> 8) / static_cast<float>(1u << 24);
    };
    const float fx = next() * static_cast<float>(_field->_width);
    const float fy = next() * static_cast<float>(_field->_height) * 0.8f;
    const engine::Vector3 base = _field->CellCentre(0, 0);
    engine::GameObject& spark = engine().CreateObject("WinSpark");
    spark.transform().SetPosition({base.x - 0.5f + fx, base.y - 0.5f + fy, -2.5f});
    auto& sprite = spark.AddComponent<engine::SpriteRenderer>(_sparkSprite);
    sprite.width = sprite.height = 0.9f + 0.6f * next();
    auto& fade = spark.AddComponent<FadeOut>();
    const bool still = _effects && _effects->_reduceMotion;
    fade.seconds = 0.9f;
    fade.startScale = still ? 1.0f : 0.4f;
    fade.endScale = 1.0f;
    fade.drift = still ? engine::Vector3{0, 0, 0} : engine::Vector3{0, 1.6f, 0};
}
