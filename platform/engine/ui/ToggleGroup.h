#pragma once
// Keeps at most one of its toggles on (exactly one unless allowSwitchOff).
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"  // ObjectRef, resolved inline

namespace engine::ui {

class Toggle;

class ToggleGroup : public Component {
public:
    ToggleGroup() {
        needsStart_ = false;
        needsUpdate_ = false;
    }

    bool allowSwitchOff = false;

    void Register(Toggle& toggle);
    void Unregister(const Toggle& toggle);
    // A member has just turned on: turn the others off, notifying their
    // handlers only when the member's own change notified.
    void NotifyToggleOn(const Toggle& toggle, bool notify);
    bool AnyTogglesOn() const;
    // Would turning this member off leave the group with none on?
    bool IsLastOn(const Toggle& toggle) const;

private:
    std::vector<Ref<Toggle>> toggles_;
};

}  // namespace engine::ui
