#include "platform/engine/Input.h"

namespace engine {

float Input::GetAxis(const std::string& name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second.value;
}

bool Input::GetButton(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.held;
}

bool Input::GetButtonDown(const std::string& name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.pressed && !pressesUsed_;
}

void Input::SetPointer(float x, float y, bool down) {
    pointer_.present = true;
    pointer_.x = x;
    pointer_.y = y;
    if (down && !pointer_.down) pointer_.pressed = true;
    if (!down && pointer_.down) pointer_.released = true;
    pointer_.down = down;
}

// A frame takes one press of a source; the release that follows it, and any
// later press, belong to the frames after.
bool Input::MustWait(const Source& s, const Event& e) {
    if (!s.pressed) return false;
    switch (e.kind) {
        case Kind::Down: return !s.held;
        case Kind::Up: return s.held;
        case Kind::Tap: return true;
        case Kind::Repeat: return false;
        case Kind::Value: return (s.value == 0) != (e.value == 0);
    }
    return false;
}

void Input::Apply(Source& s, const Event& e) {
    switch (e.kind) {
        case Kind::Down:
            if (!s.held) s.pressed = true;
            s.held = true;
            break;
        case Kind::Up: s.held = false; break;
        case Kind::Tap: s.pressed = true; break;
        case Kind::Repeat: s.repeated = true; break;
        case Kind::Value:
            if (s.value == 0 && e.value != 0) s.pressed = true;
            s.value = e.value;
            break;
    }
}

void Input::Enqueue(Source& s, const Event& e) {
    if (s.waiting.size() >= kMaxWaiting) s.waiting.pop_front();
    s.waiting.push_back(e);
}

void Input::Feed(Source& s, const Event& e) {
    if (!s.waiting.empty() || MustWait(s, e)) {
        Enqueue(s, e);
        return;
    }
    Apply(s, e);
}

void Input::Drain(Source& s) {
    while (!s.waiting.empty() && !MustWait(s, s.waiting.front())) {
        Apply(s, s.waiting.front());
        s.waiting.pop_front();
    }
}

template <class F>
void Input::ForEachSource(F&& f) {
    for (Source& s : keys_) f(s);
    for (auto& [name, s] : axes_) f(s);
    for (auto& [name, s] : buttons_) f(s);
}

void Input::EndFrame() {
    pressesUsed_ = false;
    pointer_.pressed = false;
    pointer_.released = false;
    typed_.clear();
    ForEachSource([](Source& s) {
        s.pressed = false;
        s.repeated = false;
        Drain(s);
    });
}

void Input::Reset() {
    ForEachSource([](Source& s) { s = Source{}; });
    const bool present = pointer_.present;
    pointer_ = {};
    pointer_.present = present;
    typed_.clear();
    pressesUsed_ = false;
}

size_t Input::waitingEvents() const {
    size_t n = 0;
    for (const Source& s : keys_) n += s.waiting.size();
    for (const auto& [name, s] : axes_) n += s.waiting.size();
    for (const auto& [name, s] : buttons_) n += s.waiting.size();
    return n;
}

}  // namespace engine
