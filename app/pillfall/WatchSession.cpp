#include "app/pillfall/WatchSession.h"

#include <algorithm>

#include "Scenes/ReplayBarBuilder.h"
#include "platform/sdl/FrontEnd.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/Window.h"

namespace runner {
namespace {

constexpr double kTick = 1.0 / 60.0;
constexpr int kMaxTicksAFrame = 4;

// Whole seconds, rounded up: "in 2 s" until the last second has begun.
int SecondsLeft(int ticks) { return (ticks + WatchPlayer::kTicksASecond - 1) / WatchPlayer::kTicksASecond; }

int NextSpeed(int speed) {
    const auto* at = std::find(std::begin(WatchPlayer::kSpeeds), std::end(WatchPlayer::kSpeeds), speed);
    return at + 1 < std::end(WatchPlayer::kSpeeds) ? at[1] : WatchPlayer::kSpeeds[0];
}

ReplayBar& Bar(engine::Engine& overlay) {
    overlay.MakeCurrent();
    return Scenes::BuildReplayBar(overlay);
}

}  // namespace

std::string WatchSession::StripLine(const WatchPlayer& player) {
    std::string line = "Level " + std::to_string(player.level().level) + " of " +
                       std::to_string(player.run().levels.back().level);
    if (player.levelOver())
        line += player.level().proof.end == proof::End::Complete ? ": cleared" : ": the game ends";
    // The next level starts by itself; the watcher sees when, or that Play starts it.
    if (const int left = player.TicksToNextLevel(); left >= 0)
        line += player.paused() ? ", next on Play" : ", next in " + std::to_string(SecondsLeft(left)) + " s";
    return line;
}

WatchSession::WatchSession(proof::WatchedRun run, std::shared_ptr<const Scenes::GameResources> resources, int speed)
    : bar_(&Bar(overlay_)), player_(std::move(run), std::move(resources)) {
    player_.SetSpeed(speed);
}

WatchSession::~WatchSession() { overlay_.Quit(); }

std::optional<WatchExit> WatchSession::Frame(sdl::FrontEnd& fe, double elapsedSeconds, bool draw) {
    // The window's events go to the strip; the field is fed from the proof alone.
    if (!fe.PollEvents(overlay_)) return WatchExit::Quit;
    overlay_.MakeCurrent();
    overlay_.Step(static_cast<float>(std::clamp(elapsedSeconds, 0.0, 0.1)));
    if (overlay_.quitting()) return WatchExit::Quit;
    switch (bar_->TakeRequest()) {
        case ReplayBar::Request::Board: return WatchExit::Board;
        case ReplayBar::Request::PlayPause: player_.SetPaused(!player_.paused()); break;
        case ReplayBar::Request::Speed: player_.SetSpeed(NextSpeed(player_.speed())); break;
        case ReplayBar::Request::NextLevel:
            if (player_.NextLevel()) player_.SetPaused(false);
            break;
        case ReplayBar::Request::None: break;
    }

    const sdl::Viewport view = fe.window().CurrentViewport();
    player_.engine().SetViewArea(view.VisibleCanvas());
    // Owed time within half a tick either way: one tick a frame at 60 Hz however the frames jitter.
    owed_ = std::min(owed_ + std::max(elapsedSeconds, 0.0), kMaxTicksAFrame * kTick);
    for (int i = 0; i < kMaxTicksAFrame && owed_ >= kTick / 2; ++i, owed_ -= kTick) player_.Tick();
    // The level screen is built in its first frame: dressed for the replay once it is there.
    if (dressed_ != &player_.engine() && player_.frame() > 0) {
        Scenes::DressReplayLevel(player_.engine());
        dressed_ = &player_.engine();
    }
    overlay_.MakeCurrent();
    const int nextIn = player_.TicksToNextLevel();
    const Shown now{player_.level().level, player_.levelOver(), player_.paused(), player_.HasNextLevel(),
                    player_.speed(),       nextIn < 0 ? -1 : SecondsLeft(nextIn)};
    if (!(now == shown_)) {
        shown_ = now;
        bar_->Show(StripLine(player_), now.paused, now.speed, now.hasNext);
    }

    if (!draw) return std::nullopt;
    fe.Draw(player_.engine());
    fe.renderer().Draw(overlay_, view);
    // Two worlds take turns in one renderer: the next frame starts afresh.
    fe.renderer().InvalidateCaches();
    return std::nullopt;
}

}  // namespace runner
