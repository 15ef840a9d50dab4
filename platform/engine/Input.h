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

    // Called by the engine after every frame.
    void EndFrame();
    // Everything released, as after the window lost focus.
    void Reset();

private:
    static size_t Index(Key k) { return static_cast<size_t>(k); }

    std::array<bool, static_cast<size_t>(Key::Count)> held_{};
    std::array<bool, static_cast<size_t>(Key::Count)> wasHeld_{};
    std::map<std::string, float, std::less<>> axes_;
    std::map<std::string, bool, std::less<>> buttons_;
    std::map<std::string, bool, std::less<>> buttonsDown_;
    PointerState pointer_;
    std::string typed_;
};

}  // namespace engine
