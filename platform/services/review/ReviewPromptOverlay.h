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
#include "platform/services/review/ReviewAnswer.h"

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace services {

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
    static ReviewPromptOverlay& Show(engine::Engine& engine, DoneHandler onDone);

    // What the buttons call.
    void Answer(const ReviewAnswer& answer);

    void OnDestroy() override;

private:
    void Finish(std::optional<ReviewAnswer> answer);

    DoneHandler onDone_;
    bool done_ = false;
};

}  // namespace services
