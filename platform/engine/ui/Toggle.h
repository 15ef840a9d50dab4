#pragma once
// An on/off switch. The player flips it with a click; code sets it with
// SetIsOn (which notifies onValueChanged when the value changes, as a click
// does) or SetIsOnWithoutNotify (which does not), so handlers can tell a
// set-up from code from a change by the player.
//
// `graphic` (the check mark) is drawn only while the toggle is on.
#include "platform/engine/GameObject.h"  // ObjectRef, resolved inline
#include "platform/engine/ui/Event.h"
#include "platform/engine/ui/Selectable.h"

namespace engine::ui {

class ToggleGroup;

class Toggle : public Selectable {
public:
    Ref<Graphic> graphic;
    Event<bool> onValueChanged;

    bool isOn() const { return isOn_; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    ToggleGroup* group() const { return group_.get(); }
    void SetGroup(ToggleGroup* group);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnPointerClick() override;

private:
    void Set(bool on, bool notify);
    void ShowGraphic();

    bool isOn_ = false;
    Ref<ToggleGroup> group_;
};

}  // namespace engine::ui
