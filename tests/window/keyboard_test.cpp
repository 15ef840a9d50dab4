// Keys pushed into SDL's queue reach the falling pill through the front
// end's event loop: the arrows move it, space turns it, down drops it faster.
#include <gtest/gtest.h>

#include <cstdlib>

#include "WindowLevel.h"

namespace windowtest {
namespace {

Cell First(const WindowLevel& w) { return w.field()._currentFirstHalfPillPositionInGrid; }
Cell Second(const WindowLevel& w) { return w.field()._currentSecondHalfPillPositionInGrid; }

// Presses a key for one frame, lets it go the next, and waits out the
// sideways repeat (0.12 s) so that the next tap counts on its own.
void Tap(WindowLevel& w, SDL_Keycode key) {
    w.PushKey(key, true);
    w.Frame();
    w.PushKey(key, false);
    w.Frames(9);
}

}  // namespace

TEST(Keyboard, ArrowsMoveAndSpaceTurnsThePill) {
    WindowLevel w;
    PF_REQUIRE_WINDOW(w);
    // The first pill is in the grid from frame 1; it may first step sideways
    // after 0.12 s and holds its row for its first second.
    w.Frames(10);
    ASSERT_EQ(First(w), (Cell{3, 15}));
    ASSERT_EQ(Second(w), (Cell{4, 15}));

    Tap(w, SDLK_LEFT);
    EXPECT_EQ(First(w), (Cell{2, 15}));
    EXPECT_EQ(Second(w), (Cell{3, 15}));

    Tap(w, SDLK_SPACE);  // lying on the top row, it turns up into the row above
    EXPECT_EQ(First(w), (Cell{2, 16}));
    EXPECT_EQ(Second(w), (Cell{2, 15}));

    Tap(w, SDLK_RIGHT);
    EXPECT_EQ(First(w), (Cell{3, 16}));
    EXPECT_EQ(Second(w), (Cell{3, 15}));

    Tap(w, SDLK_SPACE);  // standing, it lies down again
    EXPECT_EQ(First(w).y, 15);
    EXPECT_EQ(Second(w).y, 15);
    EXPECT_EQ(std::abs(First(w).x - Second(w).x), 1);
}

TEST(Keyboard, KeysTheGameDoesNotUseChangeNothing) {
    WindowLevel w;
    PF_REQUIRE_WINDOW(w);
    w.Frames(10);
    for (SDL_Keycode key : {SDLK_a, SDLK_UP, SDLK_F1, SDLK_LSHIFT}) Tap(w, key);
    EXPECT_EQ(First(w), (Cell{3, 15}));
    EXPECT_EQ(Second(w), (Cell{4, 15}));
    Tap(w, SDLK_RIGHT);  // while the keys that count still do
    EXPECT_EQ(First(w), (Cell{4, 15}));
}

TEST(Keyboard, HeldDownDropsThePillFasterThanItFalls) {
    WindowLevel w;
    PF_REQUIRE_WINDOW(w);
    w.Frames(70);  // past the first pill's hold
    const int before = First(w).y;
    w.Frames(30);
    const int leftAlone = before - First(w).y;
    w.PushKey(SDLK_DOWN, true);
    w.Frames(30);
    w.PushKey(SDLK_DOWN, false);
    const int held = before - leftAlone - First(w).y;
    EXPECT_LE(leftAlone, 1);
    EXPECT_GE(held, 4) << "held down for half a second, the pill should drop several rows";
}

}  // namespace windowtest

namespace windowtest {
namespace {

void PushKeyWithMod(WindowLevel& w, SDL_Keycode key, bool down, Uint16 mod) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(&w.frontEnd().window().window());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

}  // namespace

TEST(Keyboard, F11AndAltEnterToggleFullScreenAndTheGameNeverSeesThem) {
    WindowLevel w;
    PF_REQUIRE_WINDOW(w);
    w.Frames(2);
    ASSERT_FALSE(w.engine().fullscreen());
    ASSERT_FALSE(w.frontEnd().window().fullscreen());

    w.PushKey(SDLK_F11, true);
    w.Frame();
    EXPECT_TRUE(w.engine().fullscreen());
    EXPECT_TRUE(w.frontEnd().window().fullscreen());
    w.PushKey(SDLK_F11, false);
    w.Frame();
    EXPECT_TRUE(w.engine().fullscreen());  // the release does not toggle back

    PushKeyWithMod(w, SDLK_RETURN, true, KMOD_LALT);
    w.Frame();
    EXPECT_FALSE(w.engine().input().GetKey(engine::Key::Return));
    EXPECT_FALSE(w.engine().fullscreen());
    EXPECT_FALSE(w.frontEnd().window().fullscreen());
    PushKeyWithMod(w, SDLK_RETURN, false, KMOD_LALT);
    w.Frame();

    // The game's own switch goes through the same state.
    w.engine().SetFullscreen(true);
    w.Frame();
    EXPECT_TRUE(w.frontEnd().window().fullscreen());
    // A plain Return still reaches the game.
    w.PushKey(SDLK_RETURN, true);
    w.Frame();
    EXPECT_TRUE(w.engine().input().GetKey(engine::Key::Return));
    EXPECT_TRUE(w.engine().fullscreen());
}

// The window tells the engine through the front end's event loop that the
// player left; the level pauses, and the pill stays where it was.
TEST(Keyboard, LeavingTheWindowPausesTheLevel) {
    WindowLevel w;
    PF_REQUIRE_WINDOW(w);
    w.Frames(10);
    SDL_Event window{};
    window.type = SDL_WINDOWEVENT;
    window.window.windowID = SDL_GetWindowID(&w.frontEnd().window().window());
    for (const Uint8 what : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST}) {
        window.window.event = what;
        ASSERT_EQ(SDL_PushEvent(&window), 1) << SDL_GetError();
    }
    w.Frame();
    EXPECT_TRUE(w.Find("Canvas/SettingsUI")->activeSelf());
    EXPECT_EQ(w.engine().timeScale(), 0.0f);
    const Cell before = First(w);
    w.Frames(180);  // three seconds: the pill would have stepped down
    EXPECT_EQ(First(w), before);
}

}  // namespace windowtest
