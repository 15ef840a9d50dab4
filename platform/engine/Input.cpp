/*
 * Turns device events into per-frame state for keys, axes and buttons. Feed applies an event at
 * once or, when it must wait or others already do, puts it in waiting_; Apply changes the source
 * and notes in edged_ those that may carry a one-frame edge. EndFrame clears these edges and then
 * drains the queue into the coming frame. The pointer and typed text bypass the queue.
 */
#include "platform/engine/Input.h"

#include <algorithm>

namespace engine {

float Input::GetAxis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second.value;
}

bool Input::GetButton(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second.held;
}

bool Input::GetButtonDown(std::string_view name) const {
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
    // Without a press this frame, an event on this source has no reason of its own to wait; the
    // cases below protect a press already taken.
    if (!s.pressed) return false;
    switch (e.kind) {
        // A Down on a key still held is no new press and passes; after a Tap, which holds nothing,
        // it is one and waits.
        case Kind::Down: return !s.held;
        case Kind::Up: return s.held;
        case Kind::Tap: return true;
        case Kind::Repeat: return false;
        // Only a change between zero and non-zero waits: 0.5 to 1 passes, 1 to 0 is put off.
        case Kind::Value: return (s.value == 0) != (e.value == 0);
        case Kind::Hold: return s.held && e.value == 0;
        case Kind::Level: return s.value != 0 && e.value == 0;
    }
    return false;
}

void Input::Apply(Source& s, const Event& e) {
    // Kept for EndFrame, so it turns back only what this frame turned on.
    if (!s.edged && (e.kind == Kind::Down || e.kind == Kind::Tap || e.kind == Kind::Repeat || e.kind == Kind::Value)) {
        s.edged = true;
        edged_.push_back(&s);
    }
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
        case Kind::Hold: s.held = e.value != 0; break;
        case Kind::Level: s.value = e.value; break;
    }
}

void Input::Enqueue(Source& s, const Event& e) {
    waiting_.push_back({&s, e});
    // The 257th waiting event empties the queue in order, without asking MustWait.
    if (waiting_.size() <= kMaxWaiting) return;
    for (const Waiting& w : waiting_) Apply(*w.source, w.event);
    waiting_.clear();
}

void Input::Feed(Source& s, const Event& e) {
    // Once anything waits, events of other sources queue behind it too, which keeps the order fed.
    if (!waiting_.empty() || MustWait(s, e)) {
        Enqueue(s, e);
        return;
    }
    Apply(s, e);
}

void Input::Drain() {
    while (!waiting_.empty() && !MustWait(*waiting_.front().source, waiting_.front().event)) {
        Apply(*waiting_.front().source, waiting_.front().event);
        waiting_.pop_front();
    }
}

void Input::UsePresses() {
    pressesUsed_ = true;
    if (waiting_.empty()) return;
    // Where each waiting event would leave its key or axis, in the order the
    // sources first appear; the presses on the way there are the widget's.
    std::deque<Waiting> settled;
    // Down, Up, Down on one key collapses to a single Hold of 1. The results stay queued, so a key
    // pressed this frame still reads as held until EndFrame.
    for (const Waiting& w : waiting_) {
        const Kind k = w.event.kind;
        if (k == Kind::Tap || k == Kind::Repeat) continue;
        const bool axis = k == Kind::Value || k == Kind::Level;
        const float to = k == Kind::Down ? 1.0f : k == Kind::Up ? 0.0f : w.event.value;
        const Event end{axis ? Kind::Level : Kind::Hold, to};
        auto same = [&](const Waiting& x) { return x.source == w.source; };
        if (auto it = std::find_if(settled.begin(), settled.end(), same); it != settled.end())
            it->event = end;
        else
            settled.push_back({w.source, end});
    }
    // Those already where they end need nothing more.
    std::erase_if(settled, [](const Waiting& w) {
        return w.event.kind == Kind::Level ? w.source->value == w.event.value
                                           : w.source->held == (w.event.value != 0);
    });
    waiting_ = std::move(settled);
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
    for (Source* s : edged_) {
        s->pressed = false;
        s->repeated = false;
        s->edged = false;
    }
    edged_.clear();
    // Has to follow the clearing: a set pressed flag would hold events back, and presses applied
    // here belong to the next frame. Down, Up, Down, Up fed at once shows one press in this frame
    // and, after this drain, another in the next.
    Drain();
}

void Input::Reset() {
    // Sources are reset in place, not erased, because actionSources_ and namedSources_ keep
    // pointers to them.
    ForEachSource([](Source& s) { s = Source{}; });
    edged_.clear();
    waiting_.clear();
    const bool present = pointer_.present;
    pointer_ = {};
    pointer_.present = present;
    typed_.clear();
    pressesUsed_ = false;
}

}  // namespace engine
