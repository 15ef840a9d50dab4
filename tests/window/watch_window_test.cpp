// A verified run played back in the window: the window's keys and taps go
// to the replay's strip and never to the field, which ends as the verifier
// ends it; the strip's buttons pause the replay and leave it.
#include <gtest/gtest.h>

#include <SDL.h>

#include "Scenes/GameResources.h"
#include "WindowLevel.h"
#include "runner/ProofReplay.h"
#include "runner/WatchPlayer.h"
#include "app/pillfall/WatchWindow.h"
#include "platform/sdl/FrontEnd.h"

namespace windowtest {
namespace {

constexpr int kWidth = 800, kHeight = 600;

std::shared_ptr<const Scenes::GameResources> Art() {
    static const std::shared_ptr<const Scenes::GameResources> art = [] {
        Scenes::ResourceOptions ro = Scenes::ResourceOptions::Headless();
        ro.art = true;
        ro.audio = false;
        return Scenes::LoadResources(ro);
    }();
    return art;
}

std::unique_ptr<sdl::FrontEnd> OpenWindow() {
    sdl::WindowOptions wo;
    wo.atlas = Art()->atlas.get();
    wo.imageEffects = Art()->imageEffects;
    wo.width = kWidth;
    wo.height = kHeight;
    wo.vsync = false;
    auto opened = sdl::FrontEnd::Open(wo);
    EXPECT_TRUE(opened.frontEnd) << opened.error;
    return std::move(opened.frontEnd);
}

// One autoplayed level as a run of one (a quick level: few viruses, high speed).
proof::WatchedRun OneLevel() {
    static const proof::LevelProof p = runner::PlayAutoplayProof({0, 3, false, 23, 0});
    proof::WatchedRun run;
    run.uid = "u1";
    run.runId = "r1";
    run.score = p.endScore;
    run.levels.push_back({1, p});
    return run;
}

void PushKey(sdl::FrontEnd& fe, SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(&fe.window().window());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void Click(sdl::FrontEnd& fe, int x, int y, bool down) {
    const float scale = fe.window().PointScale();
    const int px = static_cast<int>(static_cast<float>(x) / scale), py = static_cast<int>(static_cast<float>(y) / scale);
    if (down) PushMouseEvent(fe.window().window(), SDL_MOUSEMOTION, px, py);
    PushMouseEvent(fe.window().window(), down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP, px, py);
}

// The strip's buttons along the window's bottom, in window pixels: a row
// centred in the window, Pause at its left and Board at its right.
constexpr int kButtonsY = kHeight - 20;
constexpr int kPauseX = kWidth / 2 - 110, kBoardX = kWidth / 2 + 110;

TEST(WatchWindow, KeysAndTapsOnTheFieldChangeNothingOfTheVerifiedGame) {
    auto fe = OpenWindow();
    ASSERT_TRUE(fe);
    const proof::WatchedRun run = OneLevel();
    const runner::ReplayResult verifier = runner::Replay(run.levels[0].proof);
    nlohmann::ordered_json end;
    uint32_t frames = 0;
    runner::WatchPlay play;
    play.flatOut = true;
    play.speed = 4;
    play.maxFrames = 20000;
    // The game's keys held and let go, and taps all over the field, all along.
    const SDL_Keycode keys[] = {SDLK_LEFT, SDLK_RIGHT, SDLK_DOWN, SDLK_UP, SDLK_z, SDLK_x, SDLK_a, SDLK_d, SDLK_s};
    play.beforeFrame = [&](int frame) {
        const SDL_Keycode key = keys[static_cast<size_t>(frame / 2) % std::size(keys)];
        PushKey(*fe, key, frame % 2 == 0);
        Click(*fe, kWidth / 2 + (frame % 9 - 4) * 20, 150 + (frame % 13) * 25, frame % 2 == 0);
    };
    play.stopWhen = [&](const runner::WatchPlayer& p) {
        if (!p.levelOver()) return false;
        end = p.endState();
        frames = p.frame();
        return true;
    };
    EXPECT_EQ(runner::PlayWatch(*fe, run, Art(), play), runner::WatchExit::Quit);
    EXPECT_EQ(frames, verifier.frames);
    EXPECT_EQ(end, verifier.state);
}

TEST(WatchWindow, TheStripPausesTheReplayAndGoesBackToTheBoard) {
    auto fe = OpenWindow();
    ASSERT_TRUE(fe);
    struct Case {
        const char* name;
        std::function<void(sdl::FrontEnd&, int frame)> act;
        runner::WatchExit exit;
        bool stillAtTheStart;  // the level stood still from its first frames on
    };
    const Case cases[] = {
        {"nothing", [](sdl::FrontEnd&, int) {}, runner::WatchExit::Quit, false},
        {"Pause", [](sdl::FrontEnd& w, int f) { if (f == 5 || f == 6) Click(w, kPauseX, kButtonsY, f == 5); },
         runner::WatchExit::Quit, true},
        {"Board", [](sdl::FrontEnd& w, int f) { if (f == 5 || f == 6) Click(w, kBoardX, kButtonsY, f == 5); },
         runner::WatchExit::Board, true},
        {"Escape", [](sdl::FrontEnd& w, int f) { if (f == 5 || f == 6) PushKey(w, SDLK_ESCAPE, f == 5); },
         runner::WatchExit::Board, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t frames = 0;
        runner::WatchPlay play;
        play.flatOut = true;
        play.maxFrames = 60;
        play.beforeFrame = [&](int frame) { c.act(*fe, frame); };
        play.stopWhen = [&](const runner::WatchPlayer& p) {
            frames = p.frame();
            return false;
        };
        EXPECT_EQ(runner::PlayWatch(*fe, OneLevel(), Art(), play), c.exit);
        if (c.stillAtTheStart) EXPECT_LT(frames, 10u);
        else EXPECT_GE(frames, 50u);
    }
}

// The strip says when a cleared level goes on by itself, and that a paused
// replay waits for Play; the run's last level says nothing of a next one.
TEST(WatchWindow, TheStripCountsDownToTheNextLevel) {
    proof::WatchedRun run = OneLevel();
    run.levels.push_back({2, runner::PlayAutoplayProof({0, 3, false, 24, static_cast<uint32_t>(run.score)})});
    run.score = run.levels.back().proof.endScore;
    runner::WatchPlayer player(std::move(run), nullptr);
    player.SetSpeed(4);
    const auto line = [&player] { return runner::WatchSession::StripLine(player); };
    EXPECT_EQ(line(), "Level 1 of 2");
    while (!player.levelOver()) player.Tick();
    ASSERT_EQ(player.level().proof.end, proof::End::Complete);
    EXPECT_EQ(line(), "Level 1 of 2: cleared, next in 2 s");
    for (int i = 0; i < 60; ++i) player.Tick();
    EXPECT_EQ(line(), "Level 1 of 2: cleared, next in 1 s");
    player.SetPaused(true);
    EXPECT_EQ(line(), "Level 1 of 2: cleared, next on Play");
    player.SetPaused(false);
    while (player.level().level == 1) player.Tick();
    EXPECT_EQ(line(), "Level 2 of 2");
    while (!player.levelOver()) player.Tick();
    EXPECT_NE(line().find("Level 2 of 2: "), std::string::npos);
    EXPECT_EQ(line().find("next"), std::string::npos) << line();
}

}  // namespace
}  // namespace windowtest
