/*
 * Switches between on and off from clicks or code, both passing through Set, which updates the
 * graphic, has the group turn its other members off, and calls this toggle's own handlers last.
 */
#include "platform/engine/ui/Toggle.h"

#include "platform/engine/ui/ToggleGroup.h"

namespace engine::ui {

void Toggle::Awake() { ShowGraphic(); }

void Toggle::Update() {
    Selectable::Update();
    ShowGraphic();
}

void Toggle::OnDestroy() {
    if (ToggleGroup* g = group_.get()) g->Unregister(*this);
}

void Toggle::SetGroup(ToggleGroup* newGroup) {
    // Leaving the old group first keeps the toggle from being listed in two groups.
    if (ToggleGroup* old = group_.get()) old->Unregister(*this);
    group_ = newGroup;
    if (newGroup) newGroup->Register(*this);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::OnPointerClick() {
    if (!interactable) return;
    ToggleGroup* g = group_.get();
    // In a group that must keep one on, clicking the one that is on does nothing.
    if (isOn_ && g && !g->allowSwitchOff && g->IsLastOn(*this)) return;
    SetIsOn(!isOn_);
}

void Toggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    // Stored before any handler runs, so a handler that sets the same value again returns early.
    isOn_ = on;
    ShowGraphic();
    if (on)
        if (ToggleGroup* g = group_.get()) g->NotifyToggleOn(*this, notify);
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.get()) g->enabled = isOn_;
}

}  // namespace engine::ui
