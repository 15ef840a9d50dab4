#include "platform/engine/Input.h"

namespace engine {

float Input::GetAxis(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

bool Input::GetButton(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second;
}

bool Input::GetButtonDown(const std::string& name) const {
    auto it = buttonsDown_.find(name);
    return it != buttonsDown_.end() && it->second;
}

void Input::SetButton(const std::string& name, bool down) {
    bool& held = buttons_[name];
    if (down && !held) buttonsDown_[name] = true;
    held = down;
}

void Input::PressButton(const std::string& name) { buttonsDown_[name] = true; }

void Input::SetPointer(float x, float y, bool down) {
    pointer_.present = true;
    pointer_.x = x;
    pointer_.y = y;
    if (down && !pointer_.down) pointer_.pressed = true;
    if (!down && pointer_.down) pointer_.released = true;
    pointer_.down = down;
}

void Input::EndFrame() {
    wasHeld_ = held_;
    buttonsDown_.clear();
    pointer_.pressed = false;
    pointer_.released = false;
    typed_.clear();
    repeated_.fill(false);
    std::vector<Queued> queued;
    queued.swap(queued_);
    for (const Queued& q : queued) {
        if (q.button)
            SetButton(q.name, q.value != 0.0f);
        else
            SetAxis(q.name, q.value);
    }
}

void Input::Reset() {
    held_.fill(false);
    wasHeld_.fill(false);
    axes_.clear();
    buttons_.clear();
    buttonsDown_.clear();
    const bool present = pointer_.present;
    pointer_ = {};
    pointer_.present = present;
    typed_.clear();
    repeated_.fill(false);
    queued_.clear();
}

}  // namespace engine
