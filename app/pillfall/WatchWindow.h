#pragma once
// A verified run played back in the window: the level screen of each of its
// levels as the player saw it, under the replay's own strip ("REPLAY", play
// and pause, 1x, 2x and 4x, the next level, back to the board). The window's
// clicks and keys go to the strip alone; the field plays the proof's input.
#include <functional>
#include <memory>
#include <string>

#include "Scenes/GameResources.h"
#include "Scripts/proof/WatchedRun.h"
#include "app/pillfall/WatchSession.h"
#include "platform/sdl/WindowOptions.h"

namespace sdl {
class FrontEnd;
}

namespace runner {

struct WatchPlay {
    // A capture: a PNG of this frame, then quit (as for a level).
    std::string screenshotPath;
    int screenshotFrames = 0;
    int maxFrames = 0;  // 0: until the watcher leaves
    int speed = 1;      // to start at
    // Pumps the replay's resources' mixer (the replay heard); null: unheard.
    engine::AudioDevice* heard = nullptr;
    // Called before each frame's events are read, with the frame's number
    // from 0 (tests push device events into SDL's queue here).
    std::function<void(int frame)> beforeFrame;
    // Watched by no one (a test): frames as fast as they come, and the
    // window left as soon as this holds after a frame.
    bool flatOut = false;
    std::function<bool(const class WatchPlayer&)> stopWhen;
};

// On a front end that is already open (the menu's window).
WatchExit PlayWatch(sdl::FrontEnd& frontEnd, proof::WatchedRun run, std::shared_ptr<const Scenes::GameResources> resources,
                    const WatchPlay& play);

// In a window of its own (pillfall --watch URL:UID without --headless);
// the device `openAudio` opens once the window is up (or null) becomes play.heard.
WatchExit RunWatchWindow(proof::WatchedRun run, std::shared_ptr<const Scenes::GameResources> resources,
                         sdl::WindowOptions window, WatchPlay play,
                         const std::function<engine::AudioDevice*()>& openAudio = nullptr);

}  // namespace runner
