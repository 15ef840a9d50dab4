// Device events into the engine's input, through the letterbox.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstring>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/sdl/InputTranslator.h"

using namespace engine;

namespace {

// SDL_Event is a union whose members begin with the type, so ev.type and ev.key.type name the same
// storage. repeat marks the presses that the system sends while a key is held.
SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, bool repeat = false) {
    SDL_Event ev{};
    ev.type = type;
    ev.key.type = type;
    ev.key.keysym.sym = key;
    ev.key.repeat = repeat ? 1 : 0;
    return ev;
}

// x and y are window points, not pixels; the second value of the Mapping turns one into the other.
SDL_Event MouseButton(Uint32 type, int x, int y) {
    SDL_Event ev{};
    ev.type = type;
    ev.button.type = type;
    ev.button.button = SDL_BUTTON_LEFT;
    ev.button.x = x;
    ev.button.y = y;
    return ev;
}

// x and y are fractions of the window from 0 to 1, as SDL reports touches, and id tells one finger
// from another.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event ev{};
    ev.type = type;
    ev.tfinger.type = type;
    ev.tfinger.fingerId = id;
    ev.tfinger.x = x;
    ev.tfinger.y = y;
    return ev;
}

// A window twice as wide as the canvas needs, on a double-density screen:
// 1000 x 960 points, 2000 x 1920 pixels, canvas scale 2, bars of 460 pixels.
sdl::InputTranslator::Mapping WideHighDensity() { return {sdl::Viewport::Fit(2000, 1920, 540, 960), 2.0f}; }

}  // namespace

TEST(InputTranslator, KeysHeldPressedAndRepeated) {
    Engine e;
    sdl::InputTranslator t;
    const auto m = WideHighDensity();
    struct Case {
        SDL_Keycode code;
        Key key;
    };
    const Case cases[] = {{SDLK_LEFT, Key::Left},     {SDLK_RIGHT, Key::Right},   {SDLK_DOWN, Key::Down},
                          {SDLK_SPACE, Key::Space},   {SDLK_ESCAPE, Key::Escape}, {SDLK_RETURN, Key::Return},
                          {SDLK_KP_ENTER, Key::Return}, {SDLK_BACKSPACE, Key::Backspace}};
    for (const Case& c : cases) {
        t.Handle(KeyEvent(SDL_KEYDOWN, c.code), e.input(), m);
        EXPECT_TRUE(e.input().GetKey(c.key)) << c.code;
        EXPECT_TRUE(e.input().GetKeyDown(c.key)) << c.code;
        // A step ends the frame: the press is no longer new, though the key is still held.
        e.Step(0.016f);
        EXPECT_FALSE(e.input().GetKeyDown(c.key)) << c.code;
        // A repeated press sets GetKeyRepeat alone. Were it to count as a new press too, holding a
        // key would trigger one-time actions again and again.
        t.Handle(KeyEvent(SDL_KEYDOWN, c.code, true), e.input(), m);
        EXPECT_TRUE(e.input().GetKeyRepeat(c.key)) << c.code;
        EXPECT_FALSE(e.input().GetKeyDown(c.key)) << c.code;
        t.Handle(KeyEvent(SDL_KEYUP, c.code), e.input(), m);
        EXPECT_FALSE(e.input().GetKey(c.key)) << c.code;
        // Closes the frame of the release before the next row presses its key. Return and keypad
        // Enter share Key::Return, so the second of them needs that key fully up.
        e.Step(0.016f);
    }
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The last two bytes are one UTF-8 character, and the text has to come through byte for byte.
    std::strcpy(text.text.text, "h\xC3\xA9");
    t.Handle(text, e.input(), m);
    EXPECT_EQ(e.input().TypedText(), "h\xC3\xA9");
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // Handle returns true for a quit event; that is how the caller learns of it, as nothing in the
    // engine's input is checked for it.
    EXPECT_TRUE(t.Handle(quit, e.input(), m));
}

TEST(InputTranslator, MouseAndTouchBecomeThePointerInCanvasUnits) {
    Engine e;
    sdl::InputTranslator t;
    const auto m = WideHighDensity();
    // Point (500, 480) is pixel (1000, 960): the canvas centre.
    t.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 500, 480), e.input(), m);
    // Take off the bar of 460 pixels and divide by the scale: (1000 - 460) / 2 = 270 and 960 / 2 =
    // 480.
    PointerState p = e.input().Pointer();
    EXPECT_FLOAT_EQ(p.x, 270);
    EXPECT_FLOAT_EQ(p.y, 480);
    EXPECT_TRUE(p.down && p.pressed);
    // Point 230 is pixel 460, exactly the width of the left bar, so canvas x is 0.
    t.Handle(MouseButton(SDL_MOUSEBUTTONUP, 230, 0), e.input(), m);  // the left edge of the canvas, top
    p = e.input().Pointer();
    EXPECT_FLOAT_EQ(p.x, 0);
    EXPECT_FLOAT_EQ(p.y, 0);
    // Press and release came in the same frame, and the pointer shows the release at once.
    EXPECT_TRUE(p.released && !p.down);
    e.Step(0.016f);

    // A finger: normalised window coordinates; a second finger is ignored.
    t.BeginFrame(e.input());
    // Half of 2000 pixels is 1000, which gives x = 270 as before; a quarter of 1920 is 480, and
    // 480 / 2 = 240.
    t.Handle(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f), e.input(), m);
    t.Handle(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f), e.input(), m);
    p = e.input().Pointer();
    EXPECT_FLOAT_EQ(p.x, 270);
    EXPECT_FLOAT_EQ(p.y, 240);
    EXPECT_TRUE(p.down);
    // Finger 7 is the one being followed, so its lifting is the release, whatever finger 8 does.
    t.Handle(Finger(SDL_FINGERUP, 7, 0.5f, 0.25f), e.input(), m);
    EXPECT_TRUE(e.input().Pointer().released);
    e.Step(0.016f);
    t.BeginFrame(e.input());
    EXPECT_FALSE(e.input().Pointer().present);  // a lifted finger hovers nothing
}

TEST(InputTranslator, AClickPushedAsDeviceEventsRunsTheButtonsHandler) {
    Engine e;
    e.CreateObject("EventSystem").AddComponent<ui::EventSystem>();
    GameObject& canvas = e.CreateObject("Canvas");
    canvas.AddComponent<ui::Canvas>();
    GameObject& b = e.CreateObject("Button", &canvas);
    // The button covers x 200 to 340 and y 400 to 560 on the canvas, with (270, 480), where the
    // click lands, at its middle.
    b.AddComponent<ui::RectTransform>().SetTopLeft(200, 400, 140, 160);
    b.AddComponent<ui::Image>();
    int clicks = 0;
    b.AddComponent<ui::Button>().onClick.AddListener([&] { ++clicks; });

    sdl::InputTranslator t;
    const auto m = WideHighDensity();
    t.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 500, 480), e.input(), m);
    // Press and release each get a frame of their own, so the button sees the pointer go down and
    // then come up.
    e.Step(0.016f);
    t.Handle(MouseButton(SDL_MOUSEBUTTONUP, 500, 480), e.input(), m);
    e.Step(0.016f);
    EXPECT_EQ(clicks, 1);
    // In the bars beside the canvas nothing is hit.
    t.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 480), e.input(), m);
    // Point 100 is pixel 200, and (200 - 460) / 2 = -130: the pointer lies left of the canvas,
    // outside the button.
    e.Step(0.016f);
    t.Handle(MouseButton(SDL_MOUSEBUTTONUP, 100, 480), e.input(), m);
    e.Step(0.016f);
    EXPECT_EQ(clicks, 1);
}

TEST(InputTranslator, LosingFocusReleasesEverything) {
    Engine e;
    sdl::InputTranslator t;
    const auto m = WideHighDensity();
    t.Handle(KeyEvent(SDL_KEYDOWN, SDLK_LEFT), e.input(), m);
    t.Handle(MouseButton(SDL_MOUSEBUTTONDOWN, 500, 480), e.input(), m);
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    // The releases may go to another window once the focus is gone. Without this the key and the
    // pointer would stay held with nothing left to let them go.
    t.Handle(focus, e.input(), m);
    EXPECT_FALSE(e.input().GetKey(Key::Left));
    EXPECT_FALSE(e.input().Pointer().down);
}

TEST(InputTranslator, KeyTapsFasterThanFramesAreEachTakenInAFrameOfTheirOwn) {
    // A key tool sends press and release microseconds apart; a slow frame
    // gathers several taps. None may be lost.
    Engine e;
    // Looks at the input in Update, as a game component would, and so counts what a frame really
    // sees and not what was sent.
    struct Counter : Component {
        int turns = 0;
        std::vector<bool> dropHeld;
        void Update() override {
            if (engine().input().GetKeyDown(Key::Space)) ++turns;
            dropHeld.push_back(engine().input().GetKey(Key::Down));
        }
    };
    auto& counter = e.CreateObject("counter").AddComponent<Counter>();
    sdl::InputTranslator t;
    const auto m = WideHighDensity();
    t.Handle(KeyEvent(SDL_KEYDOWN, SDLK_DOWN), e.input(), m);
    t.Handle(KeyEvent(SDL_KEYUP, SDLK_DOWN), e.input(), m);
    // All ten taps arrive before the first frame, so taking the latest state of the key alone
    // would count none of them.
    for (int i = 0; i < 10; ++i) {
        t.Handle(KeyEvent(SDL_KEYDOWN, SDLK_SPACE), e.input(), m);
        t.Handle(KeyEvent(SDL_KEYUP, SDLK_SPACE), e.input(), m);
    }
    // Two frames more than there are taps: the turns must come to exactly 10, with nothing counted
    // twice in the spare ones.
    for (int f = 0; f < 12; ++f) {
        t.BeginFrame(e.input());
        e.Step(0.016f);
    }
    EXPECT_EQ(counter.turns, 10);
    // The Down key was already up again before the first frame, yet it is seen held for one frame,
    // and no longer than that.
    EXPECT_EQ(counter.dropHeld, (std::vector<bool>{true, false, false, false, false, false, false, false, false, false,
                                                   false, false}));
}

TEST(InputTranslator, BoundKeysHoldTheirActionsAndARebindWhileHeldLetsGo) {
    Engine e;
    sdl::InputTranslator t;
    const auto m = WideHighDensity();
    // Nothing is bound in this test before the loop, so these are the keys a new engine starts
    // with.
    const struct {
        SDL_Keycode code;
        GameAction action;
    } defaults[] = {{SDLK_LEFT, GameAction::MoveLeft}, {SDLK_RIGHT, GameAction::MoveRight},
                    {SDLK_DOWN, GameAction::SoftDrop}, {SDLK_SPACE, GameAction::Turn},
                    {SDLK_z, GameAction::TurnBack},    {SDLK_UP, GameAction::HardDrop},
                    {SDLK_ESCAPE, GameAction::Pause}};
    for (const auto& d : defaults) {
        t.Handle(KeyEvent(SDL_KEYDOWN, d.code), e.input(), m);
        EXPECT_TRUE(e.input().GetActionDown(d.action)) << d.code;
        EXPECT_EQ(e.input().lastKeyName(), SDL_GetKeyName(d.code));
        t.Handle(KeyEvent(SDL_KEYUP, d.code), e.input(), m);
        // The key went down and up with no frame between; after two steps the action must be over.
        e.Step(0.016f);
        e.Step(0.016f);
        EXPECT_FALSE(e.input().GetAction(d.action)) << d.code;
    }

    // Held through a rebind: the action lets go, the old key no longer moves, the new one does.
    t.Handle(KeyEvent(SDL_KEYDOWN, SDLK_LEFT), e.input(), m);
    e.Step(0.016f);
    ASSERT_TRUE(e.input().GetAction(GameAction::MoveLeft));
    // The binding changes while the old key is down. The release that follows belongs to a key no
    // longer tied to MoveLeft, so the action has to let go by other means or it would stay held.
    ASSERT_EQ(e.input().bindings().BindKey(GameAction::MoveLeft, "A"), "");
    t.Handle(KeyEvent(SDL_KEYUP, SDLK_LEFT), e.input(), m);
    e.Step(0.016f);
    EXPECT_FALSE(e.input().GetAction(GameAction::MoveLeft));
    EXPECT_FALSE(e.input().GetKey(Key::Left)) << "the arrow still works the menus, and it is up";
    // Keys and actions are kept apart: after the rebind the arrow still sets Key::Left, but
    // MoveLeft answers to A.
    t.Handle(KeyEvent(SDL_KEYDOWN, SDLK_LEFT), e.input(), m);
    EXPECT_FALSE(e.input().GetAction(GameAction::MoveLeft));
    EXPECT_TRUE(e.input().GetKey(Key::Left));
    t.Handle(KeyEvent(SDL_KEYDOWN, SDLK_a), e.input(), m);
    EXPECT_TRUE(e.input().GetAction(GameAction::MoveLeft));
    EXPECT_EQ(e.input().lastDevice(), Input::Device::Keyboard);
}
