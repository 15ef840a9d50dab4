#pragma once
// Device input into the engine's input, one SDL event at a time:
//   keyboard  arrows, space, escape, return, backspace (repeats), delete,
//             tab, home, end; typed text;
//   mouse     the left button and motion as the pointer;
//   touch     the first finger down as the pointer (others are ignored),
//             let go of one frame after it lifts;
//   gamepad   left stick to "Horizontal"/"Vertical" (down is below 0);
//             d-pad or stick, for the menus, to the buttons "NavUp",
//             "NavDown", "NavLeft", "NavRight" (pressed again at a repeat
//             rate while held); south button to "Submit" (the menus take it
//             only while they have the keys, and a press they take is no
//             game action); start or east button to Escape;
//   actions   the key and the pad button the input's bindings give each
//             game action hold that action's virtual button ("MoveLeft",
//             "Turn", ...), from any pad, whatever else the key does.
// The last device used (keyboard, pad, touch) is noted in the input.
// Every event goes to the engine's input queue as it comes, so a press and
// release between two frames still reaches the game (see Input.h).
// Window coordinates become canvas units through the letterbox.
#include <SDL.h>

#include <array>
#include <map>

#include "platform/engine/Input.h"
#include "platform/sdl/SdlHandles.h"
#include "platform/sdl/Viewport.h"

namespace sdl {

class InputTranslator {
public:
    // `pointScale`: drawable pixels per window point (2 on a double-density screen).
    struct Mapping {
        Viewport viewport;
        float pointScale = 1;
    };

    // Call once before polling a frame's events.
    void BeginFrame(engine::Input& input);
    // Returns true when the event asks the app to quit.
    bool Handle(const SDL_Event& event, engine::Input& input, const Mapping& mapping);

private:
    void HandleKey(const SDL_KeyboardEvent& e, engine::Input& input);
    void HandleController(const SDL_Event& event, engine::Input& input);
    void UpdatePadAxes(engine::Input& input);
    void UpdatePadNavigation(engine::Input& input, float horizontal, float vertical);
    void UpdatePadEscape(engine::Input& input);
    void RepeatPadNavigation(engine::Input& input);
    void RefreshBindings(const engine::ControlBindings& bindings, engine::Input& input);
    void UpdateActions(engine::Input& input);

    struct Pad {
        ControllerPtr controller;
        bool left = false, right = false, up = false, down = false;
        bool start = false, east = false;
        float stickX = 0, stickY = 0;
        std::array<bool, SDL_CONTROLLER_BUTTON_MAX> buttons{};
    };
    std::map<SDL_JoystickID, Pad> pads_;
    float lastHorizontal_ = 0, lastVertical_ = 0;
    bool padEscape_ = false;
    // Per direction (up, down, left, right): held, and when it is pressed again (SDL ticks).
    std::array<bool, 4> navHeld_{};
    std::array<Uint64, 4> navRepeatAt_{};
    // The bindings as device codes, rebuilt when the table's version changes.
    uint32_t bindingsVersion_ = ~0u;
    std::array<SDL_Keycode, engine::kGameActionCount> actionKeys_{};
    std::array<SDL_GameControllerButton, engine::kGameActionCount> actionPads_{};
    std::array<bool, engine::kGameActionCount> actionKeyHeld_{}, actionHeld_{};
    bool clearPointer_ = false;
    bool mouseDown_ = false;
    bool fingerDown_ = false;
    SDL_FingerID finger_ = 0;
};

}  // namespace sdl
