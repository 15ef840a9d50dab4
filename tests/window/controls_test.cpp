// Rebinding through the Controls screen with real SDL key and gamepad
// events: the new key moves the pill at once, the old one no longer does, a
// key another action holds is refused with a message. The gamepad is one of
// SDL's virtual controllers, so its presses come through SDL's own queue.
#include <gtest/gtest.h>

#include "Scripts/controls/ControlsScreen.h"
#include "WindowLevel.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"

namespace windowtest {
namespace {

// The grid cell of the pill's first half: x is the column and y the row, growing upwards.
Cell First(const WindowLevel& w) { return w.field()._currentFirstHalfPillPositionInGrid; }

// Takes 10 frames in all: one with the key down, then nine, the first of which sees the release.
// Tests that compare rows depend on this length, because the engine runs on meanwhile.
void Tap(WindowLevel& w, SDL_Keycode key) {
    w.PushKey(key, true);
    w.Frame();
    w.PushKey(key, false);
    w.Frames(9);
}

ControlsScreen& Screen(WindowLevel& w) {
    auto* screen = w.engine().FindObjectOfType<ControlsScreen>(true);
    EXPECT_NE(screen, nullptr);
    return *screen;
}

// A game controller SDL makes up, opened by the front end as a plugged-in pad would be.
class VirtualPad {
public:
    VirtualPad() {
        // The dummy driver's window never has the focus, and SDL drops pad input without it.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        // Returns a device index, negative on failure. The index is enough to detach the pad, but
        // setting its buttons needs the opened joystick.
        index_ = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
    }
    // Undoes the constructor in reverse, closing the joystick before its device goes. Each step
    // has its own check, so a pad that was attached but not opened is still detached.
    ~VirtualPad() {
        if (joystick_) SDL_JoystickClose(joystick_);
        if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
    }
    bool ok() const { return joystick_ != nullptr; }
    void Set(SDL_GameControllerButton b, bool down) {
        // SDL only stores the button's state here; the update that follows applies it and queues
        // the event.
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
        SDL_JoystickUpdate();
    }
    // The same timing as the key version: one frame held, nine released.
    void Tap(WindowLevel& w, SDL_GameControllerButton b) {
        Set(b, true);
        w.Frame();
        Set(b, false);
        w.Frames(9);
    }

private:
    int index_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace

TEST(Controls, ARebindTakesTheNextKeyAndAppliesAtOnce) {
    WindowLevel w;
    PF_REQUIRE_WINDOW(w);
    w.Frames(10);
    ControlsScreen& screen = Screen(w);
    screen.Open();
    screen.CaptureKey(engine::GameAction::MoveLeft);
    // A frame without any key must leave the capture waiting.
    w.Frame();
    EXPECT_TRUE(screen.capturing());
    Tap(w, SDLK_a);
    EXPECT_FALSE(screen.capturing());
    EXPECT_EQ(w.engine().input().bindings().Of(engine::GameAction::MoveLeft).key, "A");
    EXPECT_EQ(screen.rows[0].keyText->text, "A");
    screen.Close();

    // The pill starts in column 3. It would be in column 2 here if the old key still worked, or if
    // the captured press of A had also moved it. The next tap then takes it from 3 to 2. Both
    // checks expect row 15, so they also need the pill not to drop a row during these frames.
    Tap(w, SDLK_LEFT);  // no longer bound
    EXPECT_EQ(First(w), (Cell{3, 15}));
    Tap(w, SDLK_a);
    EXPECT_EQ(First(w), (Cell{2, 15}));
}

TEST(Controls, AKeyAnotherActionHoldsIsRefusedWithAMessage) {
    WindowLevel w;
    PF_REQUIRE_WINDOW(w);
    w.Frames(2);
    ControlsScreen& screen = Screen(w);
    screen.Open();
    // A copy, so that it keeps the old bindings whatever the screen changes later.
    const engine::ControlBindings before = w.engine().input().bindings();
    screen.CaptureKey(engine::GameAction::MoveLeft);
    Tap(w, SDLK_SPACE);
    EXPECT_EQ(screen.message->text, "Space already does Turn.");
    EXPECT_TRUE(w.engine().input().bindings() == before);
    // Escape backs out of the wait and binds nothing.
    screen.CaptureKey(engine::GameAction::Turn);
    Tap(w, SDLK_ESCAPE);
    EXPECT_FALSE(screen.capturing());
    EXPECT_TRUE(screen.gameObject().activeSelf()) << "the Escape that ended the wait must not also close the screen";
    EXPECT_TRUE(w.engine().input().bindings() == before);
    // Reset brings the defaults back after a change.
    screen.CaptureKey(engine::GameAction::Turn);
    // X is free, so it is accepted and gives the reset something to undo.
    Tap(w, SDLK_x);
    EXPECT_EQ(w.engine().input().bindings().Of(engine::GameAction::Turn).key, "X");
    screen.ResetToDefaults();
    EXPECT_TRUE(w.engine().input().bindings() == engine::ControlBindings::Defaults());
}

TEST(Controls, APadMovesAndTurnsThePillAndItsButtonsRebind) {
    WindowLevel w;
    PF_REQUIRE_WINDOW(w);
    // Declared after the level, so it is destroyed first and the joystick is closed while the
    // front end still exists.
    VirtualPad pad;
    ASSERT_TRUE(pad.ok()) << SDL_GetError();
    w.Frames(10);
    pad.Tap(w, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(First(w), (Cell{2, 15}));
    pad.Tap(w, SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(First(w), (Cell{2, 16}));  // turned up into the row above
    EXPECT_EQ(w.engine().input().lastDevice(), engine::Input::Device::Pad);

    // As from the pause panel: the game stands still behind the screen.
    w.engine().SetTimeScale(0);
    ControlsScreen& screen = Screen(w);
    screen.Open();
    screen.CapturePad(engine::GameAction::Turn);
    // This button is already bound to moving right, so the capture must refuse it and also keep it
    // from the pill, which would otherwise go from column 2 to 3. The position check after the
    // screen closes covers that.
    pad.Tap(w, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(screen.message->text, "D-pad right already does Move right.");
    screen.CapturePad(engine::GameAction::Turn);
    pad.Tap(w, SDL_CONTROLLER_BUTTON_Y);
    // The binding holds SDL's lower-case button name, while the row shows a label for the player.
    EXPECT_EQ(w.engine().input().bindings().Of(engine::GameAction::Turn).pad, "y");
    EXPECT_EQ(screen.rows[3].padText->text, "Y");
    screen.Close();
    w.engine().SetTimeScale(1);
    EXPECT_EQ(First(w), (Cell{2, 16})) << "the presses the screen took moved the pill";

    pad.Tap(w, SDL_CONTROLLER_BUTTON_A);  // no longer turns
    EXPECT_EQ(First(w), (Cell{2, 16}));
    pad.Tap(w, SDL_CONTROLLER_BUTTON_Y);
    // The turn brings the first half down from row 16 to 15; only the row is checked.
    EXPECT_EQ(First(w).y, 15);
}

}  // namespace windowtest

namespace windowtest {
namespace {

// SDL gives finger positions as fractions of the window from 0 to 1, not as points. The fixed
// finger id lets a later release match its press.
void PushFinger(Uint32 type, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.fingerId = 1;
    e.tfinger.x = x;
    e.tfinger.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

}  // namespace

TEST(Controls, TheTouchPadShowsWhileTouchIsInUseOrAsTheSettingForcesIt) {
    WindowLevel w;
    PF_REQUIRE_WINDOW(w);
    w.Frames(2);
    const auto* canvas = w.Find("ControlsCanvas")->GetComponent<engine::ui::Canvas>();
    LevelSettingsManager& settings = *LevelSettingsManager::_instance;
    ASSERT_EQ(settings._touchPad, LevelSettingsManager::TouchPad::WhileTouched);
    EXPECT_FALSE(canvas->enabled) << "nobody has touched the screen yet";

    PushFinger(SDL_FINGERDOWN, 0.5f, 0.3f);
    w.Frame();
    PushFinger(SDL_FINGERUP, 0.5f, 0.3f);
    w.Frame();
    EXPECT_TRUE(canvas->enabled);
    // The pad stayed up after the finger was lifted; it takes input from another device to hide
    // it.
    Tap(w, SDLK_RIGHT);
    EXPECT_FALSE(canvas->enabled);

    struct Case {
        LevelSettingsManager::TouchPad mode;
        bool afterKey, afterTouch;
    };
    const Case cases[] = {{LevelSettingsManager::TouchPad::Always, true, true},
                          {LevelSettingsManager::TouchPad::Never, false, false}};
    // Each mode meets a key first and a touch second, the two inputs that hide and show the pad in
    // the default mode. A forced mode must give the same answer after both.
    for (const Case& c : cases) {
        settings._touchPad = c.mode;
        Tap(w, SDLK_RIGHT);
        EXPECT_EQ(canvas->enabled, c.afterKey);
        PushFinger(SDL_FINGERDOWN, 0.5f, 0.3f);
        w.Frame();
        PushFinger(SDL_FINGERUP, 0.5f, 0.3f);
        w.Frame();
        EXPECT_EQ(canvas->enabled, c.afterTouch);
    }
    settings._touchPad = LevelSettingsManager::TouchPad::WhileTouched;
}

}  // namespace windowtest

namespace windowtest {

TEST(Controls, TheFirstTouchOnTheHiddenPadAlreadyPressesIt) {
    WindowLevel w;
    PF_REQUIRE_WINDOW(w);
    w.Frames(10);
    ASSERT_FALSE(w.Find("ControlsCanvas")->GetComponent<engine::ui::Canvas>()->enabled);
    const engine::ui::Rect r = w.Find("ControlsCanvas/Controls/PadRight")->GetComponent<engine::ui::RectTransform>()->CanvasRect();
    const sdl::Viewport view = w.frontEnd().window().CurrentViewport();
    // The button's middle goes from canvas units to pixels, then to a fraction of the whole
    // drawable, bars included: pixel 405 of 540 is 0.75. The point scale is not needed, since a
    // fraction is the same in either unit.
    const engine::ui::Rect px = view.ToPixels({r.x + r.width / 2, r.y + r.height / 2, 0, 0});
    const float fx = px.x / static_cast<float>(view.pixelWidth), fy = px.y / static_cast<float>(view.pixelHeight);
    PushFinger(SDL_FINGERDOWN, fx, fy);
    w.Frames(3);
    PushFinger(SDL_FINGERUP, fx, fy);
    w.Frames(3);
    // One column right of the start at 3. A touch spent only on showing the pad would leave 3, and
    // a repeat during the three held frames would pass 4.
    EXPECT_EQ(First(w), (Cell{4, 15}));
}

}  // namespace windowtest
