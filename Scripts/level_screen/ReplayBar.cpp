/*
 * Holds the watcher's latest request until TakeRequest collects it, writes the captions Show is
 * given, and moves the strip when the view changes.
 */
#include "Scripts/level_screen/ReplayBar.h"

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/ui/RectTransform.h"

ReplayBar::Request ReplayBar::TakeRequest() {
    const Request r = request_;
    // Cleared on reading, so one press is acted on once; of two presses between reads, the later
    // wins.
    request_ = Request::None;
    return r;
}

void ReplayBar::Show(const std::string& level, bool paused, int speed, bool hasNextLevel) {
    if (levelText && levelText->text != level) levelText->text = level;
    if (playText) playText->text = paused ? "Play" : "Pause";
    if (speedText) speedText->text = std::to_string(speed) + "x";
    if (engine::GameObject* next = nextButton.get(); next && next->activeSelf() != hasNextLevel) next->SetActive(hasNextLevel);
}

void ReplayBar::Update() {
    const engine::ui::Rect& view = engine().viewArea();
    // A full compare, so a moved view counts as well as a resized one.
    if (view == laidOutFor_) return;
    laidOutFor_ = view;
    if (engine::GameObject* strip = bar.get()) {
        if (auto* rect = strip->GetComponent<engine::ui::RectTransform>())
            rect->SetTopLeft(view.x, view.y + view.height - barHeight, view.width, barHeight);
    }
}
