// Each side of a match in the window reads its own player's table, and the
// first and second game controllers are side one's and side two's.
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/pillfall/VersusControls.h"
#include "platform/engine/Input.h"

namespace windowtest {
namespace {

using engine::GameAction;

// Everything but the type and the keycode stays zero, modifiers and scancode included, so a key
// has to be recognised by its keycode alone.
SDL_Event Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    return e;
}

// The pad is named by its instance ID, the same number SideOf is asked about.
SDL_Event Button(SDL_JoystickID pad, SDL_GameControllerButton b, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}

// SDL puts a device index in which when a pad is added, but an instance ID when it is removed; the
// next two builders must not be swapped or fed the other number.
SDL_Event PadAdded(int deviceIndex) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEADDED;
    e.cdevice.which = deviceIndex;
    return e;
}

SDL_Event PadRemoved(SDL_JoystickID pad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    return e;
}

// What each side's input holds after Feed and one frame's end.
struct Sides {
    engine::Input in[2];
    // Feeding does not change the controls, which are const here; a test ends the frame on both
    // objects, with NextFrame and EndFrame, before it feeds the next one.
    void From(const runner::VersusControls& c, int players) {
        for (int s = 0; s < players; ++s) c.Feed(s, in[s]);
    }
    // Held reads the level, true for as long as the action is down, while Turned reads the press
    // and is true for one frame.
    bool Held(int s, GameAction a) const { return in[s].GetAction(a); }
    bool Turned(int s) const { return in[s].GetActionDown(GameAction::Turn); }
    void EndFrame() {
        in[0].EndFrame();
        in[1].EndFrame();
    }
};

// The index is the player: table 0 is tried on side 0 and table 1 on side 1.
const std::array<engine::ControlBindings, 2> kTables{engine::ControlBindings::Defaults(0),
                                                     engine::ControlBindings::Defaults(1)};

}  // namespace

TEST(VersusControls, EachSideReadsItsOwnPlayersKeys) {
    runner::VersusControls controls(kTables, 2);
    Sides sides;
    // Turn is missing here because it counts once per press; the tap after the loop covers it.
    const struct {
        SDL_Keycode key;
        int side;
        GameAction action;
    } cases[] = {
        {SDLK_LEFT, 0, GameAction::MoveLeft}, {SDLK_RIGHT, 0, GameAction::MoveRight}, {SDLK_DOWN, 0, GameAction::SoftDrop},
        {SDLK_a, 1, GameAction::MoveLeft},    {SDLK_d, 1, GameAction::MoveRight},     {SDLK_s, 1, GameAction::SoftDrop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(SDL_GetKeyName(c.key));
        controls.Handle(Key(c.key, true));
        sides.From(controls, 2);
        EXPECT_TRUE(sides.Held(c.side, c.action));
        // 1 - side is the other side: 1 for the arrows, 0 for A, D and S.
        EXPECT_FALSE(sides.Held(1 - c.side, c.action));
        controls.NextFrame();
        sides.EndFrame();
        // The release is fed as a frame of its own, so each case starts with nothing held by the
        // one before.
        controls.Handle(Key(c.key, false));
        sides.From(controls, 2);
        EXPECT_FALSE(sides.Held(c.side, c.action));
        controls.NextFrame();
        sides.EndFrame();
    }
    // A tap inside one frame still turns that side's pill, once.
    controls.Handle(Key(SDLK_w, true));
    // Both events arrive before the input is fed, so by then the key is already up; the press has
    // to be remembered apart from the held state.
    controls.Handle(Key(SDLK_w, false));
    sides.From(controls, 2);
    EXPECT_TRUE(sides.Turned(1));
    EXPECT_FALSE(sides.Turned(0));
    controls.NextFrame();
    sides.EndFrame();
    // No event came in between, so a turn seen here would be the old press counted twice.
    sides.From(controls, 2);
    EXPECT_FALSE(sides.Turned(1));
    // Escape is both players' Pause: the window's, never a side's.
    controls.Handle(Key(SDLK_ESCAPE, true));
    EXPECT_TRUE(controls.ActionPressed(GameAction::Pause));
    EXPECT_TRUE(controls.KeyPressed(SDLK_ESCAPE));
}

TEST(VersusControls, AgainstTheComputerPlayerTwosKeysDoNothing) {
    runner::VersusControls controls(kTables, 1);
    Sides sides;
    controls.Handle(Key(SDLK_a, true));
    controls.Handle(Key(SDLK_LEFT, true));
    // Both sides are fed although one player is seated, so that side 1 is shown to stay idle
    // rather than merely left out.
    sides.From(controls, 2);
    EXPECT_TRUE(sides.Held(0, GameAction::MoveLeft));
    // A stays down while Left goes up; if A also moved side 0, MoveLeft would still be held in the
    // next check.
    controls.Handle(Key(SDLK_LEFT, false));
    controls.NextFrame();
    sides.EndFrame();
    sides.From(controls, 2);
    EXPECT_FALSE(sides.Held(0, GameAction::MoveLeft));  // A is not player one's
    EXPECT_FALSE(sides.Held(1, GameAction::MoveLeft));
}

TEST(VersusControls, TheFirstPadIsSideOnesAndTheSecondSideTwos) {
    // The subsystem must be up before virtual pads can be attached.
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    // Six axes, fifteen buttons and no hat: enough buttons for the D-pad, which SDL numbers among
    // a controller's buttons.
    const int first = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    const int second = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
    ASSERT_GE(first, 0) << SDL_GetError();
    ASSERT_GE(second, 0) << SDL_GetError();
    // Device indices shift when a pad is detached, while instance IDs stay with their pad, so the
    // seats are checked by ID.
    const SDL_JoystickID one = SDL_JoystickGetDeviceInstanceID(first), two = SDL_JoystickGetDeviceInstanceID(second);
    {
        // Both pads are attached before the controls are built, which is how they come to be
        // seated without an event.
        runner::VersusControls controls(kTables, 2);
        for (int index : {first, second}) controls.Handle(PadAdded(index));  // already seated: no change
        EXPECT_EQ(controls.SideOf(one), 0);
        EXPECT_EQ(controls.SideOf(two), 1);

        Sides sides;
        // Two pads press in the same frame, so the events can be told apart by their instance IDs
        // alone.
        controls.Handle(Button(one, SDL_CONTROLLER_BUTTON_DPAD_LEFT, true));
        controls.Handle(Button(two, SDL_CONTROLLER_BUTTON_A, true));
        sides.From(controls, 2);
        EXPECT_TRUE(sides.Held(0, GameAction::MoveLeft));
        EXPECT_FALSE(sides.Held(1, GameAction::MoveLeft));
        EXPECT_TRUE(sides.Turned(1));
        EXPECT_FALSE(sides.Turned(0));
        controls.NextFrame();
        sides.EndFrame();

        // Side one's pad goes: what it held is let go, and the next pad takes the free seat.
        controls.Handle(PadRemoved(one));
        // No button release was sent, so the removal itself has to let go of the D-pad's MoveLeft.
        sides.From(controls, 2);
        EXPECT_FALSE(sides.Held(0, GameAction::MoveLeft));
        EXPECT_EQ(controls.SideOf(one), -1);
        // The removal was just an event and SDL still has the first pad attached, so this one gets
        // a new index and a new ID.
        const int third = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 6, 15, 0);
        ASSERT_GE(third, 0) << SDL_GetError();
        controls.Handle(PadAdded(third));
        EXPECT_EQ(controls.SideOf(SDL_JoystickGetDeviceInstanceID(third)), 0);
        EXPECT_EQ(controls.SideOf(two), 1);
    }
    {
        // Against the computer every pad plays side one.
        runner::VersusControls alone(kTables, 1);
        // Pad two sat on side 1 in the match above; with one player it goes to side 0, and no
        // added event is needed for that.
        EXPECT_EQ(alone.SideOf(two), 0);
    }
    while (SDL_NumJoysticks() > 0) SDL_JoystickDetachVirtual(0);
    // Balances the init at the top of the test, once the loop has detached index 0 until no pad is
    // left.
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

}  // namespace windowtest
