#include "app/pillfall/WatchWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "Scenes/ReplayBarBuilder.h"
#include "app/pillfall/WatchPlayer.h"
#include "platform/sdl/FrontEnd.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/Window.h"

namespace runner {
namespace {

constexpr float kTick = 1.0f / 60.0f;

std::string LevelLine(const WatchPlayer& player) {
    std::string line = "Level " + std::to_string(player.level().level) + " of " +
                       std::to_string(player.run().levels.back().level);
    if (player.levelOver())
        line += player.level().proof.end == proof::End::Complete ? ": cleared" : ": the game ends";
    return line;
}

int NextSpeed(int speed) {
    const auto* at = std::find(std::begin(WatchPlayer::kSpeeds), std::end(WatchPlayer::kSpeeds), speed);
    return at + 1 < std::end(WatchPlayer::kSpeeds) ? at[1] : WatchPlayer::kSpeeds[0];
}

}  // namespace

WatchExit PlayWatch(sdl::FrontEnd& fe, proof::WatchedRun run, std::shared_ptr<const Scenes::GameResources> resources,
                    const WatchPlay& play) {
    engine::Engine overlay;
    overlay.MakeCurrent();
    ReplayBar& bar = Scenes::BuildReplayBar(overlay);
    WatchPlayer player(std::move(run), std::move(resources));
    player.SetSpeed(play.speed);
    const engine::Engine* dressed = nullptr;
    WatchExit exit = WatchExit::Quit;
    int frame = 0;
    Uint64 due = SDL_GetTicks64();
    while (true) {
        if (play.beforeFrame) play.beforeFrame(frame);
        // The window's events go to the strip; the field is fed from the proof alone.
        if (!fe.PollEvents(overlay)) break;
        overlay.MakeCurrent();
        overlay.Step(kTick);
        if (overlay.quitting()) break;
        const ReplayBar::Request asked = bar.TakeRequest();
        if (asked == ReplayBar::Request::Board) {
            exit = WatchExit::Board;
            break;
        }
        if (asked == ReplayBar::Request::PlayPause) player.SetPaused(!player.paused());
        if (asked == ReplayBar::Request::Speed) player.SetSpeed(NextSpeed(player.speed()));
        if (asked == ReplayBar::Request::NextLevel && player.NextLevel()) player.SetPaused(false);

        const sdl::Viewport view = fe.window().CurrentViewport();
        player.engine().SetViewArea(view.VisibleCanvas());
        player.Tick();
        // The level screen is built in its first frame: dressed for the replay once it is there.
        if (dressed != &player.engine() && player.frame() > 0) {
            Scenes::DressReplayLevel(player.engine());
            dressed = &player.engine();
        }
        overlay.MakeCurrent();
        bar.Show(LevelLine(player), player.paused(), player.speed(), player.HasNextLevel());

        const bool capturing = !play.screenshotPath.empty();
        const bool captureThis = capturing && play.screenshotFrames > 0 && frame + 1 >= play.screenshotFrames;
        if (!capturing || captureThis) {
            fe.Draw(player.engine());
            fe.renderer().Draw(overlay, view);
            // Two worlds take turns in one renderer: the next frame starts afresh.
            fe.renderer().InvalidateCaches();
        }
        ++frame;
        if (captureThis) {
            std::string error;
            const bool saved = fe.SaveScreenshot(play.screenshotPath, &error);
            if (!saved) std::fprintf(stderr, "pillfall: screenshot failed: %s\n", error.c_str());
            exit = saved ? WatchExit::Quit : WatchExit::Failed;
            break;
        }
        if (!capturing) fe.Present();
        if (play.maxFrames > 0 && frame >= play.maxFrames) break;
        if (play.stopWhen && play.stopWhen(player)) break;
        if (capturing || play.flatOut) continue;
        const Uint64 now = SDL_GetTicks64();
        if (now < due) SDL_Delay(static_cast<Uint32>(due - now));
        due = std::max(due, now) + static_cast<Uint64>(kTick * 1000.0f);
    }
    overlay.Quit();
    return exit;
}

WatchExit RunWatchWindow(proof::WatchedRun run, std::shared_ptr<const Scenes::GameResources> resources,
                         sdl::WindowOptions window, const WatchPlay& play) {
    auto opened = sdl::FrontEnd::Open(window);
    if (!opened.frontEnd) {
        std::fprintf(stderr, "pillfall: %s\n", opened.error.c_str());
        return WatchExit::Failed;
    }
    return PlayWatch(*opened.frontEnd, std::move(run), std::move(resources), play);
}

}  // namespace runner
