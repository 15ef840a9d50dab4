#pragma once
// The desktop stand-in's rating prompt: a small panel over everything else,
// five stars and a "Not now", drawn with the widget kit. A dimmed backdrop
// takes every click, so nothing behind the prompt reacts while it shows.
//
// No star is chosen before the player chooses: the stars stand dim, and the
// one under the pointer or the keys' focus lights itself and those before
// it, as the rating it would give. The keys start on "Not now". The question
// names the input in use: tap on a touch screen, click with a mouse.
//
// The answer goes to `onDone` once, and the prompt removes itself. When the
// prompt goes without an answer (its scene was unloaded), `onDone` gets none.
#include <array>
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Input.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/engine/ui/Text.h"
#include "platform/services/review/ReviewAnswer.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace services {

// The art the prompt is drawn with, the game's own panel and buttons. An empty
// sprite draws a plain box (the panel dark, the buttons light); an empty state
// sprite keeps the button's own.
struct ReviewPromptLook {
    engine::SpriteId panel;
    int panelSlice = 0;  // nine-slice borders, in sprite pixels
    engine::SpriteId button;
    engine::ui::StateSprites buttonStates;
    int buttonSlice = 0;
    // The buttons' caption colour: dark on the plain light boxes; a look
    // with coloured button art gives its own.
    engine::Color buttonInk = engine::Color::Rgba8(30, 34, 52);
    engine::Color titleInk = engine::Color::Rgba8(246, 242, 255);
    // What covers the screen under the prompt: a sprite tinted, or without
    // one a plain dimming veil.
    engine::SpriteId backdrop;
    engine::Color backdropTint{0, 0, 0, 0.55f};
};

class ReviewPromptOverlay : public engine::Component {
public:
    using DoneHandler = std::function<void(std::optional<ReviewAnswer>)>;

    static constexpr int kSortingOrder = 200;  // above the curtain and every screen
    static constexpr const char* kObjectName = "ReviewPrompt";

    ReviewPromptOverlay() { needsStart_ = false; }

    // Builds the prompt in the current scene and returns it.
    static ReviewPromptOverlay& Show(engine::Engine& engine, const ReviewPromptLook& look, DoneHandler onDone);

    // What the buttons call.
    void Answer(const ReviewAnswer& answer);

    // Every frame: lights the stars up to the one pointed at or focused.
    void Update() override;
    // How many stars are lit now (0 while none is pointed at or focused).
    int litStars() const { return lit_; }
    // The question, worded for the device the player last used.
    static std::string Question(engine::Input::Device device);
    // Set up by Show: star n (1 to 5) is the n-th added.
    void AddStar(engine::ui::Selectable& star, engine::ui::Text& ink);

    void OnDestroy() override;

private:
    void Finish(std::optional<ReviewAnswer> answer);

    DoneHandler onDone_;
    bool done_ = false;
    std::array<engine::Ref<engine::ui::Selectable>, ReviewAnswer::kMaxStars> stars_;
    std::array<engine::Ref<engine::ui::Text>, ReviewAnswer::kMaxStars> starInk_;
    int lit_ = 0;  // the stars are built unlit
};

}  // namespace services
