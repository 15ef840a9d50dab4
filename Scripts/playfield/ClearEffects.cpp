#include "Scripts/playfield/ClearEffects.h"

#include <algorithm>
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
constexpr float kChainSize = 30;      // "2 CHAIN"; each further step adds to it
constexpr float kChainGrowth = 5;
constexpr float kChainMaxSize = 52;
// Canvas units above the line's centre, where the bonus popup's badge sits.
constexpr float kPointsAbove = 36;
constexpr float kChainAbove = 42;     // canvas units above the points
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

void ClearEffects::LineScored(const engine::Vector3& centre, int points, int kills) {
    const int64_t frame = static_cast<int64_t>(engine().frameCount());
    if (frame != chainFrame_) ++chain_;
    chainFrame_ = frame;
    figures_.bestChain = std::max(figures_.bestChain, chain_);
    figures_.virusesKilled += kills;

    const engine::Vector2 at = CanvasPoint(engine(), centre);
    if (points > 0)
        Word({at.x, at.y - kPointsAbove}, "+" + std::to_string(points), kPointsSize, engine::Color::Rgba8(255, 255, 255),
             _labelSeconds);
    if (chain_ >= 2) {
        const float size = std::min(kChainMaxSize, kChainSize + kChainGrowth * static_cast<float>(chain_ - 2));
        Word({at.x, at.y - kPointsAbove - kChainAbove}, std::to_string(chain_) + " CHAIN", size,
             engine::Color::Rgba8(255, 214, 102), _labelSeconds);
    }
}

void ClearEffects::TurnStarted() {
    chain_ = 0;
    chainFrame_ = -1;
}

LevelFigures ClearEffects::Figures() const {
    LevelFigures f = figures_;
    // From the score keeper, not from the lines: a half removed after its
    // line was cleared scores without a line of its own.
    if (const ScoreManager* score = ScoreManager::_instance.get()) f.points = score->LevelScore();
    f.seconds = static_cast<float>(played_);
    return f;
}

void ClearEffects::Announce(const engine::Vector3& at, const std::string& text) {
    Word(CanvasPoint(engine(), at), text, 48, engine::Color::Rgba8(255, 214, 102), 2.6f);
}

void ClearEffects::Word(const engine::Vector2& at, const std::string& text, float size, const engine::Color& colour,
                        float seconds) {
    engine::GameObject* canvas = _labelCanvas.get();
    if (!canvas) return;
    // Wide enough for "12 CHAIN" at its largest; kept inside the canvas.
    const float w = 320, h = size * 1.6f;
    const float x = std::clamp(at.x - w / 2, 0.0f, engine::ui::Canvas::kWidth - w);
    engine::GameObject& word = engine().CreateObject("Popup", canvas);
    word.AddComponent<engine::ui::RectTransform>().SetTopLeft(x, at.y - h / 2, w, h);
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
