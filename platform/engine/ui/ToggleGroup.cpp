/*
 * Keeps a list of toggles and, when one reports that it has turned on, turns the other members
 * off, with queries for whether some member is on.
 */
#include "platform/engine/ui/ToggleGroup.h"

#include <algorithm>

#include "platform/engine/ui/Toggle.h"

namespace engine::ui {

void ToggleGroup::Register(Toggle& toggle) {
    for (const auto& t : toggles_)
        if (t.get() == &toggle) return;
    toggles_.emplace_back(&toggle);
}

void ToggleGroup::Unregister(const Toggle& toggle) {
    toggles_.erase(std::remove_if(toggles_.begin(), toggles_.end(),
                                  [&](const Ref<Toggle>& t) { return !t.get() || t.get() == &toggle; }),
                   toggles_.end());
}

void ToggleGroup::NotifyToggleOn(const Toggle& toggle, bool notify) {
    // Iterates over a copy, since a handler run below may register or unregister members and so
    // invalidate iterators into toggles_.
    const auto members = toggles_;
    for (const auto& t : members) {
        Toggle* other = t.get();
        if (!other || other == &toggle || !other->isOn()) continue;
        if (notify)
            other->SetIsOn(false);
        else
            other->SetIsOnWithoutNotify(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(toggles_.begin(), toggles_.end(), [](const Ref<Toggle>& t) { return t && t->isOn(); });
}

bool ToggleGroup::IsLastOn(const Toggle& toggle) const {
    // The toggle's own state is not looked at, so a caller must check separately that it is on.
    return std::none_of(toggles_.begin(), toggles_.end(), [&](const Ref<Toggle>& t) {
        return t && t.get() != &toggle && t->isOn();
    });
}

}  // namespace engine::ui
