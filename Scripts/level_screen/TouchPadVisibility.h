#pragma once
// Shows the touch pad while it is of use: while the player's last input was
// a touch (a key or pad press hides it again), or always, or never, as the
// Controls screen sets it. It hides the pad's canvas, not the pad, so the
// pause panel's own hiding of the pad is left as it is.
#include "Scripts/playfield/LevelSettingsManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/ui/Canvas.h"

class TouchPadVisibility : public engine::Component {
public:
    engine::Ref<engine::ui::Canvas> padCanvas;

    TouchPadVisibility() { needsStart_ = false; }

    static bool Shown(LevelSettingsManager::TouchPad mode, engine::Input::Device last) {
        switch (mode) {
            case LevelSettingsManager::TouchPad::Always: return true;
            case LevelSettingsManager::TouchPad::Never: return false;
            default: return last == engine::Input::Device::Touch;
        }
    }

    // Every frame: follows the last device and the setting.
    void Update() override {
        if (!padCanvas) return;
        if (!engine().lookUpdates()) {
            StopUpdates();
            return;
        }
        const LevelSettingsManager* s = LevelSettingsManager::_instance.get();
        const bool shown = Shown(s ? s->_touchPad : LevelSettingsManager::TouchPad::WhileTouched,
                                 engine().input().lastDevice());
        if (padCanvas->enabled != shown) padCanvas->enabled = shown;
    }
};
