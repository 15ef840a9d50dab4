// The match's one set of buttons in the window: a click on the strip's Menu
// leaves the match, a click on the result's Play again starts a new one.
#include <gtest/gtest.h>

#include <SDL.h>

#include <fstream>
#include <sstream>

#include "Scenes/GameResources.h"
#include "Scenes/VersusScreenBuilder.h"
#include "WindowLevel.h"
#include "runner/LevelLayout.h"
#include "app/pillfall/VersusWindow.h"
#include "platform/engine/audio/NullAudioDevice.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/sdl/FrontEnd.h"
#include "tests/support/TempFolder.h"

namespace windowtest {
namespace {

constexpr int kWidth = 800, kHeight = 600;

// The art the window draws with (kept for the test program's run).
const Scenes::GameResources& Art() {
    static const std::shared_ptr<const Scenes::GameResources> art = [] {
        Scenes::ResourceOptions ro;
        ro.audio = false;
        return Scenes::LoadResources(ro);
    }();
    return *art;
}

std::unique_ptr<sdl::FrontEnd> OpenWindow() {
    sdl::WindowOptions wo;
    wo.atlas = Art().atlas.get();
    wo.imageEffects = Art().imageEffects;
    wo.width = kWidth;
    wo.height = kHeight;
    wo.vsync = false;
    auto opened = sdl::FrontEnd::Open(wo);
    EXPECT_TRUE(opened.frontEnd) << opened.error;
    return std::move(opened.frontEnd);
}

void PushMouse(sdl::FrontEnd& fe, Uint32 type, SDL_FPoint at) {
    const float scale = fe.window().PointScale();
    PushMouseEvent(fe.window().window(), type, static_cast<int>(at.x / scale), static_cast<int>(at.y / scale));
}

// Window pixels of a point of the match screen's canvas.
SDL_FPoint Pixel(float canvasX, float canvasY) {
    const sdl::Viewport v = sdl::Viewport::Fit(kWidth, kHeight, engine::ui::Canvas::kWidth, engine::ui::Canvas::kHeight);
    return {v.offsetX + canvasX * v.scale, v.offsetY + canvasY * v.scale};
}

// Presses at `frame` and lets go the frame after.
std::function<void(int)> ClickAt(sdl::FrontEnd& fe, int frame, SDL_FPoint at) {
    return [&fe, frame, at](int now) {
        if (now == frame) {
            PushMouse(fe, SDL_MOUSEMOTION, at);
            PushMouse(fe, SDL_MOUSEBUTTONDOWN, at);
        } else if (now == frame + 1) {
            PushMouse(fe, SDL_MOUSEBUTTONUP, at);
        }
    };
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(VersusClick, TheStripsMenuLeavesTheMatch) {
    auto fe = OpenWindow();
    ASSERT_TRUE(fe);
    runner::VersusOptions o;
    o.seed = 3;
    // The strip's Menu stands left of the window's middle, in the strip along its top.
    const sdl::Viewport v = sdl::Viewport::Fit(kWidth, kHeight, engine::ui::Canvas::kWidth, engine::ui::Canvas::kHeight);
    const SDL_FPoint menu{kWidth / 2.0f - 52 * v.scale, Scenes::kVersusBarHeight / 2 * v.scale};
    for (const bool click : {false, true}) {
        runner::VersusPlay play;
        play.maxFrames = 30;
        if (click) play.beforeFrame = ClickAt(*fe, 5, menu);
        EXPECT_EQ(runner::PlayVersus(*fe, o, {}, play), click ? runner::VersusExit::Menu : runner::VersusExit::Quit);
    }
}

// The strip's sound button silences what the window plays, and a second click gives back the level it had.
TEST(VersusClick, TheSoundButtonMutesTheWindowAndGivesTheLevelBack) {
    auto fe = OpenWindow();
    ASSERT_TRUE(fe);
    const sdl::Viewport v = sdl::Viewport::Fit(kWidth, kHeight, engine::ui::Canvas::kWidth, engine::ui::Canvas::kHeight);
    const SDL_FPoint sound{kWidth / 2.0f + 52 * v.scale, Scenes::kVersusBarHeight / 2 * v.scale};
    for (const int clicks : {1, 2}) {
        Scenes::ResourceOptions heard = Scenes::ResourceOptions::Headless();
        heard.audio = true;
        std::array<std::shared_ptr<const Scenes::GameResources>, 2> resources = {
            Scenes::LoadResources(heard), Scenes::LoadResources(Scenes::ResourceOptions::Headless())};
        engine::AudioMixerGroup& master = resources[0]->mixer->master();
        master.SetVolumeDb(-6);
        engine::NullAudioDevice device(*resources[0]->mixer);
        runner::VersusPlay play;
        play.heard = &device;
        play.maxFrames = 20;
        const auto first = ClickAt(*fe, 4, sound), second = ClickAt(*fe, 10, sound);
        play.beforeFrame = [&](int frame) {
            first(frame);
            if (clicks == 2) second(frame);
        };
        runner::VersusOptions o;
        EXPECT_EQ(runner::PlayVersus(*fe, o, resources, play), runner::VersusExit::Quit);
        EXPECT_FLOAT_EQ(master.volumeDb(), clicks == 1 ? -80.0f : -6.0f) << clicks << " click(s)";
    }
}

TEST(VersusClick, PlayAgainOnTheResultStartsANewMatch) {
    auto fe = OpenWindow();
    ASSERT_TRUE(fe);
    // Side one's spawn is taken from the start: side two wins each round at once.
    std::string blocked(16 * 9, '.');
    for (int y = 0; y < 16; ++y) blocked[static_cast<size_t>(y * 9 + 8)] = '\n';
    blocked[3] = 'y';
    blocked[static_cast<size_t>(15 * 9)] = 'r';
    const auto layout = runner::ParseLayout(blocked, 8, 16);
    ASSERT_EQ(layout.error, "");
    runner::VersusOptions o;
    o.seed = 3;
    o.sides[0].layout = layout.pieces;
    // Play again, in the middle of the result's panel, left of its Menu.
    const SDL_FPoint again = Pixel(184, 672);
    for (const bool click : {false, true}) {
        testsupport::TempFolder dir;
        runner::VersusPlay play;
        play.maxFrames = 40;
        play.recordPath = dir / "match.txt";
        if (click) play.beforeFrame = ClickAt(*fe, 20, again);
        EXPECT_EQ(runner::PlayVersus(*fe, o, {}, play), runner::VersusExit::Quit);
        // The recording is of the last match played: a new match plays on a new seed.
        const std::string recorded = Slurp(play.recordPath);
        EXPECT_EQ(recorded.find("--seed 3 ") == std::string::npos, click) << recorded;
    }
}

}  // namespace
}  // namespace windowtest
