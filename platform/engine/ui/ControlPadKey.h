#pragma once
// A touch-pad key: held from the press on it until the pointer lets go (or
// the key is destroyed), looking pressed all that time however the pointer
// arrived. What holding it means is the kind of key's: ControlPadAxis holds
// an axis, ControlPadButton a button. Each change of held is told once.
#include "platform/engine/ui/Selectable.h"

namespace engine::ui {

class ControlPadKey : public Selectable {
public:
    bool held() const { return held_; }

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void OnDestroy() override;
    bool holdsUnderPointer() const override { return true; }

protected:
    // The key was pressed (true) or let go (false).
    virtual void HeldChanged(bool held) = 0;

private:
    void SetHeld(bool held);
    bool held_ = false;
};

}  // namespace engine::ui
