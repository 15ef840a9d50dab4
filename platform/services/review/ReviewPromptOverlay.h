#pragma once
// The desktop stand-in's rating prompt: a small panel over everything else,
// five stars and a "Not now", drawn with the widget kit. A dimmed backdrop
// takes every click, so nothing behind the prompt reacts while it shows.
//
// The answer goes to `onDone` once, and the prompt removes itself. When the
// prompt goes without an answer (its scene was unloaded), `onDone` gets none.
#include <functional>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/ui/Selectable.h"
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

    ReviewPromptOverlay() {
        needsStart_ = false;
        needsUpdate_ = false;
    }

    // Builds the prompt in the current scene and returns it.
    static ReviewPromptOverlay& Show(engine::Engine& engine, const ReviewPromptLook& look, DoneHandler onDone);

    // What the buttons call.
    void Answer(const ReviewAnswer& answer);

    void OnDestroy() override;

private:
    void Finish(std::optional<ReviewAnswer> answer);

    DoneHandler onDone_;
    bool done_ = false;
};

}  // namespace services
