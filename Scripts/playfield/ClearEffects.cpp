#include "Scripts/playfield/ClearEffects.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Scripts/playfield/FadeOut.h"
#include "Scripts/playfield/FloatingLabel.h"
#include "Scripts/playfield/ScoreManager.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace {
constexpr float kPointsSize = 26;
constexpr float kChainSize = 24;      // "CHAIN" over a badge of 2; it grows a little with the chain
constexpr float kChainGrowth = 2;
constexpr float kChainMaxSize = 32;
// In cells above the line's centre. The chain badge sits on the line and,
// with its largest decoration, reaches 1.3 cells up; its word goes just
// over it and the points over the word. Without a badge the points sit
// just over the line.
constexpr float kPointsAboveLine = 0.9f;
constexpr float kChainWordAbove = 1.55f;
constexpr float kPointsAboveChain = 2.4f;
constexpr float kAnnounceSize = 48;
// A bold digit or capital of the game's font is about 0.62 of the size wide
// on average; words of one frame keep this much apart.
constexpr float kGlyphWidth = 0.62f;
constexpr float kWordGap = 4;
// The flash sits just in front of the cells and behind the bursts (depth -1).
constexpr float kFlashDepth = -1.5f;
}  // namespace

// The clock of the level's time: it runs while the level can be played,
// not while the curtain covers it (the field holds still then) nor while a
// dialog pauses the game (the step is 0 then).
void ClearEffects::Update() {
    if (!engine().FindWithTag("Curtains")) played_ += engine().deltaTime();
}

engine::Vector2 ClearEffects::CanvasPoint(const engine::Engine& engine, const engine::Vector3& world) {
    const engine::Camera* cam = engine::Camera::main(engine);
    if (!cam) return {engine::ui::Canvas::kWidth / 2, engine::ui::Canvas::kHeight / 2};
    const float ppu = cam->PixelsPerUnit(engine::ui::Canvas::kHeight);
    const engine::Vector3 eye = cam->gameObject().transform().position();
    return {engine::ui::Canvas::kWidth / 2 + (world.x - eye.x) * ppu,
            engine::ui::Canvas::kHeight / 2 - (world.y - eye.y) * ppu};
}

void ClearEffects::CellCleared(const engine::Vector3& at) {
    if (_flashSprite.empty()) return;
    engine::GameObject& flash = engine().CreateObject("ClearFlash");
    flash.transform().SetPosition({at.x, at.y, kFlashDepth});
    flash.AddComponent<engine::SpriteRenderer>(_flashSprite);
    auto& fade = flash.AddComponent<FadeOut>();
    fade.seconds = _flashSeconds;
    fade.startAlpha = 0.95f;
    fade.startScale = 1.0f;
    fade.endScale = _reduceMotion ? 1.0f : 1.25f;
}

float ClearEffects::CellHeight(const engine::Vector3& world) const {
    return CanvasPoint(engine(), world).y - CanvasPoint(engine(), {world.x, world.y + 1, world.z}).y;
}

void ClearEffects::LineScored(const engine::Vector3& centre, int points, int kills, int chain, bool newBadge) {
    figures_.bestChain = std::max(figures_.bestChain, std::max(chain, 1));
    figures_.virusesKilled += kills;

    const engine::Vector2 at = CanvasPoint(engine(), centre);
    const float cell = CellHeight(centre);
    const bool badge = chain >= 2;
    if (points > 0)
        Word({at.x, at.y - cell * (badge ? kPointsAboveChain : kPointsAboveLine)}, "+" + std::to_string(points),
             kPointsSize, engine::Color::Rgba8(255, 255, 255), _labelSeconds);
    if (badge && newBadge) {
        const float size = std::min(kChainMaxSize, kChainSize + kChainGrowth * static_cast<float>(chain - 2));
        Word({at.x, at.y - cell * kChainWordAbove}, "CHAIN", size, engine::Color::Rgba8(255, 214, 102), _labelSeconds);
    }
}

float ClearEffects::ClearOfPlaced(float x, float y, float width, float height) {
    const uint64_t frame = engine().frameCount();
    if (frame != placedFrame_) {
        placedFrame_ = frame;
        placedCount_ = 0;
    }
    const float halfWidth = width / 2, halfHeight = height / 2 + kWordGap / 2;
    for (bool moved = true; moved;) {
        moved = false;
        for (size_t i = 0; i < placedCount_; ++i) {
            const Placed& p = placed_[i];
            if (std::abs(x - p.x) >= halfWidth + p.halfWidth || std::abs(y - p.y) >= halfHeight + p.halfHeight) continue;
            y = p.y - p.halfHeight - halfHeight;
            moved = true;
        }
    }
    if (placedCount_ < placed_.size()) placed_[placedCount_++] = {x, y, halfWidth, halfHeight};
    return y;
}

LevelFigures ClearEffects::Figures() const {
    LevelFigures f = figures_;
    // From the score keeper, not from the lines: a half removed after its
    // line was cleared scores without a line of its own.
    if (const ScoreManager* score = ScoreManager::_instance.get()) f.points = score->LevelScore();
    f.seconds = static_cast<float>(played_);
    return f;
}

// The game's bold capitals average under 0.72 of the font size in width:
// the word takes the largest size that keeps it, with its pop-in, inside
// the width it is given.
void ClearEffects::Announce(const engine::Vector3& at, const std::string& text, float width) {
    constexpr float kCapitalWidth = 0.72f, kPopIn = 1.15f;
    const float glyphs = static_cast<float>(std::max<size_t>(text.size(), 1));
    const float size = std::min(kAnnounceSize, width / (glyphs * kCapitalWidth * kPopIn));
    Word(CanvasPoint(engine(), at), text, size, engine::Color::Rgba8(255, 214, 102), 2.6f, width);
}

void ClearEffects::Word(const engine::Vector2& at, const std::string& text, float size, const engine::Color& colour,
                        float seconds, float width) {
    engine::GameObject* canvas = _labelCanvas.get();
    if (!canvas) return;
    // Kept inside the canvas.
    const float w = std::min(width, engine::ui::Canvas::kWidth), h = size * 1.6f;
    const float x = std::clamp(at.x - w / 2, 0.0f, engine::ui::Canvas::kWidth - w);
    const float textWidth = std::min(w, static_cast<float>(text.size()) * size * kGlyphWidth);
    const float y = ClearOfPlaced(x + w / 2, at.y, textWidth, size);
    engine::GameObject& word = engine().CreateObject("Popup", canvas);
    word.AddComponent<engine::ui::RectTransform>().SetTopLeft(x, y - h / 2, w, h);
    // A dark copy under the word keeps it readable over any colour of the field.
    const auto layer = [&](const char* name, float dx, float dy, const engine::Color& c) {
        engine::GameObject& o = engine().CreateObject(name, &word);
        o.AddComponent<engine::ui::RectTransform>().Stretch(dx, dy, -dx, -dy);
        auto& t = o.AddComponent<engine::ui::Text>(text);
        t.fontSize = size;
        t.bold = true;
        t.color = c;
    };
    layer("Shadow", 2, 2, engine::Color::Rgba8(20, 10, 40, 230));
    layer("Word", 0, 0, colour);
    auto& label = word.AddComponent<FloatingLabel>();
    label.seconds = seconds;
    label.still = _reduceMotion;
}
