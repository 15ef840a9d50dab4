#include "Scripts/start_screen/TitleAmbience.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"

void TitleAmbience::Start() {
    still_ = preferences && preferences->GetInt(kReduceMotionKey, 0) == 1;
    ShowStep(0);
}

bool TitleAmbience::Covered() const {
    for (const engine::ObjectRef& cover : coveredBy)
        if (const engine::GameObject* o = cover.get(); o && o->activeInHierarchy()) return true;
    const engine::GameObject* o = overlay_.get();
    return o && o->activeInHierarchy();
}

bool TitleAmbience::OverlayAppeared() {
    for (const std::string& name : overlays) {
        if (engine::GameObject* o = engine().Find(name); o && o->activeInHierarchy()) {
            overlay_ = engine::ObjectRef(o);
            return true;
        }
    }
    return false;
}

void TitleAmbience::Update() {
    if (still_ || Covered()) return;
    // Real time, so a paused game clock never freezes the menu; only the time
    // the menu is shown counts, so it picks up where it was left.
    const double dt = engine().unscaledDeltaTime();
    clock_ += dt;
    const long step = static_cast<long>(std::floor(clock_ * kStepsPerSecond));
    if (step == shownStep_) return;
    // An overlay that came up since the last step: the pieces wait at the
    // edge of their next step, as under any screen.
    if (OverlayAppeared()) {
        clock_ -= dt;
        return;
    }
    ShowStep(step);
}

void TitleAmbience::ShowStep(long step) {
    shownStep_ = step;
    const float t = static_cast<float>(step) / kStepsPerSecond;
    const float span = bottom - top;
    for (Piece& p : pieces) {
        if (engine::ui::RectTransform* rect = p.rect.get()) {
            float y = std::fmod(p.y - top - p.rise * t, span);
            if (y < 0) y += span;
            const float x = p.x + p.sway * std::sin(6.2831853f * t / p.swayPeriod);
            // Whole canvas units: a piece that moved less than that is drawn where it was.
            rect->anchoredPosition = {std::round(x), std::round(top + y)};
        }
        engine::ui::Image* image = p.image.get();
        if (!image || p.frames.empty()) continue;
        size_t frame = 0;
        if (p.blinkSteps > 0) {
            const long into = ((step + p.blinkPhase) % p.blinkSteps + p.blinkSteps) % p.blinkSteps;
            if (into < static_cast<long>(p.frames.size())) frame = static_cast<size_t>(into);
        }
        if (image->sprite != p.frames[frame]) image->sprite = p.frames[frame];
    }
}
