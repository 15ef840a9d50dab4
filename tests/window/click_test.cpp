// Mouse buttons pushed into SDL's queue at a button's place on the screen run
// its handler, through the letterbox of a window that is not 9:16.
#include <gtest/gtest.h>

#include "Scripts/level_screen/InGameUIManager.h"
#include "WindowLevel.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/RectTransform.h"

namespace windowtest {
namespace {

// The centre in canvas units, which is what PushMouse takes: a widget at x 100 and 40 wide gives
// 120.
engine::Vector2 Middle(const engine::GameObject* widget) {
    const engine::ui::Rect r = widget->GetComponent<engine::ui::RectTransform>()->CanvasRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}

// Moves there, presses for a frame, and lets go at `release` the next frame.
void Click(WindowLevel& w, engine::Vector2 press, engine::Vector2 release) {
    w.PushMouse(SDL_MOUSEMOTION, press.x, press.y);
    w.PushMouse(SDL_MOUSEBUTTONDOWN, press.x, press.y);
    // The press gets a frame of its own, so the engine steps once with the button held before the
    // release is queued.
    w.Frame();
    w.PushMouse(SDL_MOUSEMOTION, release.x, release.y);
    w.PushMouse(SDL_MOUSEBUTTONUP, release.x, release.y);
    w.Frame();
}

// The listener keeps a reference to this object, so it must stay in place for as long as the
// button can be clicked.
struct Counted {
    engine::GameObject* button = nullptr;
    int clicks = 0;
};

void CountClicks(Counted& c) {
    ASSERT_NE(c.button, nullptr);
    // Added beside the listeners the button already has, so a click both counts and does its
    // normal work.
    c.button->GetComponent<engine::ui::Button>()->onClick.AddListener([&c] { ++c.clicks; });
}

}  // namespace

// At a height of 900, a 9:16 canvas is 506.25 wide, which leaves about 147 on each side of an 800
// wide window. A click placed without the letterbox offset would land well away from the button.
TEST(Click, OnAButtonRunsItsHandler) {
    // Wider than 9:16, so the canvas sits between bars and window points are not canvas units.
    WindowLevel w(WindowLevelOptions::Sized(800, 900));
    PF_REQUIRE_WINDOW(w);
    w.Frames(2);
    Counted settings{w.Find("Canvas/SettingsButton")};
    CountClicks(settings);
    engine::GameObject* panel = w.Find("Canvas/SettingsUI");
    ASSERT_NE(panel, nullptr);
    // The panel has to start closed, or finding it open after the click would prove nothing.
    ASSERT_FALSE(panel->activeSelf());

    const engine::Vector2 at = Middle(settings.button);
    Click(w, at, at);
    EXPECT_EQ(settings.clicks, 1);
    EXPECT_TRUE(panel->activeSelf()) << "the settings button opens the settings panel";
    EXPECT_EQ(w.engine().timeScale(), 0.0f) << "and pauses the game";

    engine::GameObject* close = w.Find("Canvas/SettingsUI/Panel/CloseButton");
    ASSERT_NE(close, nullptr);
    const engine::Vector2 closeAt = Middle(close);
    // Time scale is 0 by now, so this click also shows that the interface still answers while the
    // game is paused.
    Click(w, closeAt, closeAt);
    EXPECT_FALSE(panel->activeSelf());
    EXPECT_EQ(w.engine().timeScale(), 1.0f);
}

TEST(Click, ThatMissesOrLeavesTheButtonRunsNothing) {
    WindowLevel w(WindowLevelOptions::Sized(800, 900));
    PF_REQUIRE_WINDOW(w);
    w.Frames(2);
    Counted settings{w.Find("Canvas/SettingsButton")};
    CountClicks(settings);
    const engine::ui::Rect r = settings.button->GetComponent<engine::ui::RectTransform>()->CanvasRect();
    const engine::Vector2 at = Middle(settings.button);
    struct Case {
        const char* name;
        engine::Vector2 press, release;
    };
    // Canvas y grows downwards, so y + height + 6 is 6 units below the button. The last two cases
    // split the click: one end is on the button, the other 200 units left of its middle and 300
    // below.
    const Case cases[] = {
        {"just left of it", {r.x - 6, at.y}, {r.x - 6, at.y}},
        {"just below it", {at.x, r.y + r.height + 6}, {at.x, r.y + r.height + 6}},
        {"pressed on it, let go off it", at, {at.x - 200, at.y + 300}},
        {"pressed off it, let go on it", {at.x - 200, at.y + 300}, at},
    };
    // The cases share one level and the count is not reset, so a stray click fails its own case
    // and the ones after it.
    for (const Case& c : cases) {
        Click(w, c.press, c.release);
        EXPECT_EQ(settings.clicks, 0) << c.name;
    }
    EXPECT_FALSE(w.Find("Canvas/SettingsUI")->activeSelf());
}

}  // namespace windowtest
