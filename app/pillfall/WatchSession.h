#pragma once
// One replay on a front end, a frame at a time: the window's events go to
// the replay's strip (its own engine), the level plays on as the strip
// says, and both are drawn, the strip over the level. The desktop loops it
// (PlayWatch); the browser's loop gives it its frames while it lasts.
#include <memory>
#include <optional>
#include <string>

#include "Scenes/GameResources.h"
#include "Scripts/level_screen/ReplayBar.h"
#include "Scripts/proof/WatchedRun.h"
#include "runner/WatchPlayer.h"
#include "platform/engine/Engine.h"

namespace sdl {
class FrontEnd;
}

namespace runner {

enum class WatchExit { Quit, Board, Failed };

class WatchSession {
public:
    WatchSession(proof::WatchedRun run, std::shared_ptr<const Scenes::GameResources> resources, int speed = 1);
    ~WatchSession();
    WatchSession(const WatchSession&) = delete;
    WatchSession& operator=(const WatchSession&) = delete;

    // Reads the frame's events, plays the level on by the real time gone by
    // (steps of 1/60 s, a few at most), and draws (without presenting; a
    // capture draws only the frame it saves). Empty while the replay goes on;
    // else how the watcher left it.
    std::optional<WatchExit> Frame(sdl::FrontEnd& frontEnd, double elapsedSeconds, bool draw = true);

    const WatchPlayer& player() const { return player_; }
    // The strip's line for where `player` is: the level, how it ended, and
    // when the next one starts by itself.
    static std::string StripLine(const WatchPlayer& player);
    // Pumped after each of the level's steps (the replay heard); null: unheard.
    void SetAudio(engine::AudioDevice* audio) { player_.SetAudio(audio); }

private:
    engine::Engine overlay_;
    ReplayBar* bar_ = nullptr;
    WatchPlayer player_;
    const engine::Engine* dressed_ = nullptr;
    double owed_ = 0;  // real time not yet played
    // What the strip shows, told again only when it changes.
    struct Shown {
        int level = -1;
        bool over = false, paused = false, hasNext = false;
        int speed = 0;
        int nextInSeconds = -1;  // the next level's countdown, -1 when none runs
        bool operator==(const Shown&) const = default;
    };
    Shown shown_;
};

}  // namespace runner
