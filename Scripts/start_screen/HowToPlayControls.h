#pragma once
// How-to-play's controls: the keys as bound while the keyboard is in use,
// the pad's buttons while a pad is, the touch pad after a touch; the
// optional actions only when they are on. Written again only when the
// device, the bindings or the options change.
#include <string>

#include "platform/engine/Controls.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/ObjectRef.h"
#include "platform/engine/ui/Text.h"

class HowToPlayControls : public engine::Component {
public:
    engine::Ref<engine::ui::Text> text;  // the keys or buttons
    engine::ObjectRef touchPad;          // the touch pad's pictures

    HowToPlayControls() { needsStart_ = false; }

    // The text for a device (keyboard for none or a mouse), from the bindings.
    static std::string Describe(engine::Input::Device device, const engine::ControlBindings& bindings, bool turnBack,
                                bool hardDrop);

    // Every frame while shown.
    void Update() override;

private:
    engine::Input::Device shownFor_ = engine::Input::Device::None;
    uint32_t bindingsVersion_ = ~0u;
    int options_ = -1;
};
