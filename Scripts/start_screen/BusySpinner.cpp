/*
 * Each frame the cover is matched to whether a call the player started is running. One clock, set
 * to zero at each change, drives both the spinner's frame and the time the veil blocks presses.
 */
#include "Scripts/start_screen/BusySpinner.h"

#include <cmath>

#include "Scripts/online/CloudManager.h"
#include "Scripts/online/SocialManager.h"
#include "platform/engine/Engine.h"

bool BusySpinner::Working() const {
    const CloudManager* online = CloudManager::_instance.get();
    if (online && online->PlayerCallRunning()) return true;
    const SocialManager* social = _social.get();
    return social && social->LoginRunning();
}

void BusySpinner::Update() {
    engine::GameObject* cover = _cover.get();
    if (!cover) return;
    const bool working = Working();
    if (working != cover->activeSelf()) {
        cover->SetActive(working);
        // Without this a second wait would begin with the first one's time already used up on the
        // veil.
        clock_ = 0;
    }
    if (!working) return;
    clock_ += engine().unscaledDeltaTime();
    const SocialManager* social = _social.get();
    // The browser's wait is the player's to end, so the veil holds for it.
    const bool cancellable = social && social->LoginCancellable();
    if (engine::GameObject* cancel = _cancel.get(); cancel && cancel->activeSelf() != cancellable)
        cancel->SetActive(cancellable);
    if (engine::ui::Image* veil = _veil.get()) veil->raycastTarget = cancellable || clock_ < _blockSeconds;
    if (_frames.empty()) return;
    // With 12 frames a second and 8 sprites, 1 second gives 12 % 8 = sprite 4; the empty check
    // above keeps the modulo from dividing by zero.
    const auto frame = static_cast<size_t>(std::floor(clock_ * _framesPerSecond)) % _frames.size();
    if (engine::ui::Image* image = _spinner.get()) image->sprite = _frames[frame];
}
