#pragma once
// Input as the components read it: keys held or pressed this frame, the
// virtual axes "Horizontal" and "Vertical", virtual buttons ("Jump", and one
// per game action, held by whatever key or pad button the bindings give it),
// one pointer (mouse or a touch) in canvas units, and text typed this frame.
//
// Everything is fed from outside between frames (the window's device
// events, an input script, a bot) as a stream of events; the engine closes
// each frame with EndFrame(), which turns "this frame" edges back off and
// hands on whatever had to wait.
//
// Keys, buttons and axes share one queue of events, so nothing the device
// sends is lost however short it was or however slow the frame:
// - a press counts in the frame it first reaches, and the key then reads as
//   held for that whole frame, even if its release came in with it (a tap
//   under a frame still drops the pill for a frame, still turns it once);
// - one press of a key (button, axis) per frame: a second press, and the
//   release after a press, wait for the following frames, and everything fed
//   after them waits behind them, so the frames take the events in the order
//   they came: ten taps inside one frame are ten presses in the next ten
//   frames, and "down, down, Return" in a menu still moves twice first;
// - an event that needs no waiting takes effect at once, so what a frame
//   reads is what was fed before it.
// The pointer is not queued: the event system sees a press and a release in
// one frame as a click already.
#include <array>
#include <cstdint>
#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Controls.h"

namespace engine {

// Shift is either shift key (Shift+Tab steps back through a form).
enum class Key { Left, Right, Up, Down, Space, Escape, Return, Backspace, Delete, Tab, Home, End, Shift, Count };

struct PointerState {
    float x = 0, y = 0;     // canvas units (logical pixels, origin top-left, y down)
    bool down = false;      // held now
    bool pressed = false;   // went down this frame
    bool released = false;  // went up this frame
    bool present = false;   // a mouse or a touch is known at all
};

class Input {
public:
    Input() = default;
    // Not copied: the kept action sources point into this input's own table.
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    // The virtual axes and the "Jump" button, for readers that ask every
    // frame: looked up once, not by name each time.
    enum class Named : unsigned char { Horizontal, Vertical, Jump, Count };

    // --- read by components ---
    bool GetKey(Key k) const { return keys_[Index(k)].held; }
    bool GetKeyDown(Key k) const { return keys_[Index(k)].pressed && !pressesUsed_; }
    float GetAxis(std::string_view name) const;
    bool GetButton(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;
    float GetAxis(Named n) const { return NamedSource(n).value; }
    bool GetButtonDown(Named n) const { return NamedSource(n).pressed && !pressesUsed_; }
    const PointerState& Pointer() const { return pointer_; }
    const std::string& TypedText() const { return typed_; }
    // Went down this frame, or the device repeated it while held (Backspace in a text field).
    bool GetKeyRepeat(Key k) const {
        const Source& s = keys_[Index(k)];
        return (s.pressed || s.repeated) && !pressesUsed_;
    }

    // A widget acted on this frame's presses (a button submitted, the pause
    // panel closed): from now until the frame ends nothing else reads a key
    // or button as pressed, and the presses still waiting, which the player
    // made before the widget acted, are dropped; held keys and axes keep
    // where the device left them. One press does one thing. Called between
    // frames, it covers the coming frame.
    void UsePresses();
    bool pressesUsed() const { return pressesUsed_; }

    // --- fed from outside ---
    void SetKey(Key k, bool down) { Feed(keys_[Index(k)], {down ? Kind::Down : Kind::Up, 0}); }
    void SetAxis(std::string_view name, float value) { Feed(SourceOf(axes_, name), {Kind::Value, value}); }
    // Holds or releases a virtual button; pressing it also counts as "down this frame".
    void SetButton(std::string_view name, bool down) { Feed(SourceOf(buttons_, name), {down ? Kind::Down : Kind::Up, 0}); }
    // A press that lasts one frame and holds nothing (a scripted "rotate", a
    // repeat of a held menu direction).
    void PressButton(std::string_view name) { Feed(SourceOf(buttons_, name), {Kind::Tap, 0}); }
    void SetPointer(float x, float y, bool down);
    void ClearPointer() { pointer_ = {}; }
    void AddText(const std::string& utf8) { typed_ += utf8; }
    // The device repeated a held key.
    void RepeatKey(Key k) { Feed(keys_[Index(k)], {Kind::Repeat, 0}); }

    // --- fed from inside a frame (on-screen controls) ---
    // These take effect as the frame ends, in the order queued, so a
    // component reads them from the next frame on whatever its place in the
    // update order.
    void QueueAxis(std::string_view name, float value) { Enqueue(SourceOf(axes_, name), {Kind::Value, value}); }
    void QueueButton(std::string_view name, bool down) {
        Enqueue(SourceOf(buttons_, name), {down ? Kind::Down : Kind::Up, 0});
    }

    // Called by the engine after every frame.
    void EndFrame();
    // Everything released, as after the window lost focus.
    void Reset();

    // The player's key and button for each game action (see Controls.h):
    // the device layer reads it, the Controls screen changes it.
    ControlBindings& bindings() { return bindings_; }
    const ControlBindings& bindings() const { return bindings_; }
    // Holds or presses the virtual button of a game action, as the device layer does.
    void SetAction(GameAction a, bool down) { Feed(ActionSource(a), {down ? Kind::Down : Kind::Up, 0}); }
    bool GetAction(GameAction a) const { return ActionSource(a).held; }
    bool GetActionDown(GameAction a) const { return ActionSource(a).pressed && !pressesUsed_; }

    // Every key and pad button press by its device name, counted, for the
    // Controls screen to take the next one (whatever the key does elsewhere).
    void NoteKeyPress(std::string name) { lastKeyName_ = std::move(name); ++keyPresses_; }
    void NotePadPress(std::string name) { lastPadName_ = std::move(name); ++padPresses_; }
    uint32_t keyPresses() const { return keyPresses_; }
    uint32_t padPresses() const { return padPresses_; }
    const std::string& lastKeyName() const { return lastKeyName_; }
    const std::string& lastPadName() const { return lastPadName_; }

    // What the player last touched: the touch pad shows while it is a touch.
    enum class Device : unsigned char { None, Keyboard, Pad, Touch, Mouse };
    Device lastDevice() const { return lastDevice_; }
    void SetLastDevice(Device d) { lastDevice_ = d; }

    // Events still waiting for a later frame.
    size_t waitingEvents() const { return waiting_.size(); }

    // A device that floods the queue far faster than frames can take it must
    // not make the game lag further and further behind: past this many
    // waiting events they all take effect at once (their presses merge), so
    // every key still ends up as the device left it.
    static constexpr size_t kMaxWaiting = 256;

private:
    // Down/Up hold and release, Tap presses without holding, Repeat marks a
    // device repeat, Value sets an axis (0 to non-zero is its press); Hold
    // and Level set a key or an axis with no press (what UsePresses leaves).
    enum class Kind : unsigned char { Down, Up, Tap, Repeat, Value, Hold, Level };
    struct Event {
        Kind kind;
        float value;
    };
    struct Source {
        bool held = false;
        float value = 0;
        bool pressed = false;   // a press reached this frame (between frames: the coming one)
        bool repeated = false;
        bool edged = false;     // in edged_
    };
    struct Waiting {
        Source* source;  // keys_ or a map node: stable for the input's life
        Event event;
    };

    static size_t Index(Key k) { return static_cast<size_t>(k); }
    // The named source, made on first use; found without building a string
    // (the scripted input feeds several each frame).
    static Source& SourceOf(std::map<std::string, Source, std::less<>>& sources, std::string_view name) {
        auto it = sources.find(name);
        if (it == sources.end()) it = sources.emplace(std::string(name), Source{}).first;
        return it->second;
    }
    // An action's button, kept once looked up (map nodes stay put): the game
    // reads and the scripted input sets several each frame. A button nobody
    // has set reads as released, as a missing one does.
    Source& ActionSource(GameAction a) const {
        Source*& kept = actionSources_[static_cast<size_t>(a)];
        if (!kept) kept = &SourceOf(buttons_, ActionButton(a));
        return *kept;
    }
    // The same for the named axes and "Jump". An axis or a button nobody has
    // fed reads as zero or released, as a missing one does.
    const Source& NamedSource(Named n) const {
        Source*& kept = namedSources_[static_cast<size_t>(n)];
        if (!kept)
            kept = n == Named::Jump ? &SourceOf(buttons_, "Jump")
                                    : &SourceOf(axes_, n == Named::Horizontal ? "Horizontal" : "Vertical");
        return *kept;
    }
    static bool MustWait(const Source& s, const Event& e);
    void Apply(Source& s, const Event& e);
    void Feed(Source& s, const Event& e);
    void Enqueue(Source& s, const Event& e);
    void Drain();
    template <class F>
    void ForEachSource(F&& f);

    std::array<Source, static_cast<size_t>(Key::Count)> keys_{};
    mutable std::map<std::string, Source, std::less<>> axes_;
    mutable std::map<std::string, Source, std::less<>> buttons_;
    mutable std::array<Source*, kGameActionCount> actionSources_{};
    mutable std::array<Source*, static_cast<size_t>(Named::Count)> namedSources_{};
    std::deque<Waiting> waiting_;
    // The sources a press or a repeat may have reached since the last frame
    // ended: all that EndFrame has to turn back, without walking every name.
    std::vector<Source*> edged_;
    PointerState pointer_;
    std::string typed_;
    bool pressesUsed_ = false;
    ControlBindings bindings_ = ControlBindings::Defaults();
    Device lastDevice_ = Device::None;
    std::string lastKeyName_, lastPadName_;
    uint32_t keyPresses_ = 0, padPresses_ = 0;
};

}  // namespace engine
