#pragma once
// Each side's controls in a match in the window. Side one plays with player
// one's table of keys and buttons, side two with player two's (the Controls
// screen sets both); the first game controller is side one's and the second
// side two's, in the order they were connected (a pad plugged in later takes
// the seat that is free). Against the computer there is one player: every
// pad and player one's keys drive side one.
//
// Events are caught as they arrive (an event watch), so a tap shorter than
// a frame still moves or turns, as in a level; Feed hands each side its
// frame's input.
#include <SDL.h>

#include <array>
#include <vector>

#include "platform/engine/Controls.h"
#include "platform/engine/Input.h"

namespace runner {

class VersusControls {
public:
    VersusControls(const std::array<engine::ControlBindings, 2>& tables, int players);
    ~VersusControls();
    VersusControls(const VersusControls&) = delete;
    VersusControls& operator=(const VersusControls&) = delete;

    // One device event (the watch calls it; tests may too).
    void Handle(const SDL_Event& event);
    // Side `side`'s input for the coming frame.
    void Feed(int side, engine::Input& in) const;
    // A press of a game action since the last frame, on either side (the window's pause).
    bool ActionPressed(engine::GameAction a) const;
    // A key or a pad button (of any pad) pressed since the last frame (the window's own keys).
    bool KeyPressed(SDL_Keycode key) const;
    bool PadPressed(SDL_GameControllerButton button) const;
    // After each frame: presses are spent.
    void NextFrame();
    // The side a pad plays, -1 for none.
    int SideOf(SDL_JoystickID pad) const;
    // Everything let go (the window lost the focus).
    void Release();

private:
    static constexpr size_t kActions = engine::kGameActionCount;
    struct Side {
        std::array<SDL_Keycode, kActions> keys{};
        std::array<SDL_GameControllerButton, kActions> pads{};
        std::array<bool, kActions> keyHeld{}, padHeld{}, pressed{};
        float stickX = 0, stickY = 0;
    };
    static int Watch(void* self, SDL_Event* event);
    void Seat(SDL_JoystickID pad);
    void Unseat(SDL_JoystickID pad);
    void OnKey(SDL_Keycode key, bool down);
    void OnPadButton(SDL_JoystickID pad, int button, bool down);

    int players_;
    std::array<Side, 2> sides_;
    std::array<SDL_JoystickID, 2> seats_{-1, -1};
    std::vector<SDL_Keycode> keysPressed_;
    std::vector<int> padPressed_;
};

}  // namespace runner
