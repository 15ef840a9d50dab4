#pragma once
// Input as the components read it: keys held or pressed this frame, the
// virtual axes "Horizontal" and "Vertical", virtual buttons ("Jump"), one
// pointer (mouse or a touch) in canvas units, and text typed this frame.
//
// Everything is fed from outside before a frame (an input script, the window,
// a bot); the engine closes the frame with EndFrame(), which turns "this
// frame" edges back off.
#include <array>
#include <map>
#include <string>
#include <vector>

namespace engine {

enum class Key { Left, Right, Up, Down, Space, Escape, Return, Backspace, Delete, Tab, Home, End, Count };

struct PointerState {
    float x = 0, y = 0;     // canvas units (logical pixels, origin top-left, y down)
    bool down = false;      // held now
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
    bool present = false;   // a mouse or a touch is known at all
};

class Input {
public:
    // --- read by components ---
    bool GetKey(Key k) const { return held_[Index(k)]; }
    bool GetKeyDown(Key k) const { return held_[Index(k)] && !wasHeld_[Index(k)]; }
    float GetAxis(const std::string& name) const;
    bool GetButton(const std::string& name) const;
    bool GetButtonDown(const std::string& name) const;
    const PointerState& Pointer() const { return pointer_; }
    const std::string& TypedText() const { return typed_; }
    // Went down this frame, or the device repeated it while held (Backspace in a text field).
    bool GetKeyRepeat(Key k) const { return GetKeyDown(k) || repeated_[Index(k)]; }

    // --- fed from outside ---
    void SetKey(Key k, bool down) { held_[Index(k)] = down; }
    void SetAxis(const std::string& name, float value) { axes_[name] = value; }
    // Holds or releases a virtual button; pressing it also counts as "down this frame".
    void SetButton(const std::string& name, bool down);
    // A press that lasts one frame (a tap, or a scripted "rotate").
    void PressButton(const std::string& name);
    void SetPointer(float x, float y, bool down);
    void ClearPointer() { pointer_ = {}; }
    void AddText(const std::string& utf8) { typed_ += utf8; }
    // The device repeated a held key this frame.
    void RepeatKey(Key k) { repeated_[Index(k)] = true; }

    // --- fed from inside a frame (on-screen controls) ---
    // These take effect as the frame ends, in the order queued, so a
    // component reads them from the next frame on whatever its place in the
    // update order.
    void QueueAxis(const std::string& name, float value) { queued_.push_back({name, value, false}); }
    void QueueButton(const std::string& name, bool down) { queued_.push_back({name, down ? 1.0f : 0.0f, true}); }

    // Called by the engine after every frame.
    void EndFrame();
    // Everything released, as after the window lost focus.
    void Reset();

private:
    static size_t Index(Key k) { return static_cast<size_t>(k); }

    struct Queued {
        std::string name;
        float value;
        bool button;
    };

    std::array<bool, static_cast<size_t>(Key::Count)> held_{};
    std::array<bool, static_cast<size_t>(Key::Count)> wasHeld_{};
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, bool, std::less<>> buttons_;
    std::map<std::string, bool, std::less<>> buttonsDown_;
    PointerState pointer_;
    std::string typed_;
    std::array<bool, static_cast<size_t>(Key::Count)> repeated_{};
    std::vector<Queued> queued_;
};

}  // namespace engine
