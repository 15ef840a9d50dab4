/*
 * Plays a replay in a window by looping a WatchSession, which does the event reading, ticking and
 * drawing, while this code decides when to present, wait, capture and stop. Each pass hands the
 * session exactly one tick of time, so the frame count, not the clock, sets how far the replay has
 * got. One entry borrows an open front end; the other opens its own and then joins the same loop.
 */
#include "app/pillfall/WatchWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/sdl/FrontEnd.h"

namespace runner {

WatchExit PlayWatch(sdl::FrontEnd& fe, proof::WatchedRun run, std::shared_ptr<const Scenes::GameResources> resources,
                    const WatchPlay& play) {
    WatchSession session(std::move(run), std::move(resources), play.speed);
    session.SetAudio(play.heard);
    constexpr double kTick = 1.0 / 60.0;
    int frame = 0;
    Uint64 due = SDL_GetTicks64();
    while (true) {
        if (play.beforeFrame) play.beforeFrame(frame);
        // One tick a frame: the loop below keeps the frames to the clock (a capture or a test runs flat out).
        const bool capturing = !play.screenshotPath.empty();
        // The frame number counts from 0, so screenshotFrames 3 captures on the pass where frame
        // is 2.
        const bool captureThis = capturing && play.screenshotFrames > 0 && frame + 1 >= play.screenshotFrames;
        if (std::optional<WatchExit> left = session.Frame(fe, kTick, !capturing || captureThis)) return *left;
        ++frame;
        if (captureThis) {
            std::string error;
            const bool saved = fe.SaveScreenshot(play.screenshotPath, &error);
            if (!saved) std::fprintf(stderr, "pillfall: screenshot failed: %s\n", error.c_str());
            return saved ? WatchExit::Quit : WatchExit::Failed;
        }
        if (!capturing) fe.Present();
        if (play.maxFrames > 0 && frame >= play.maxFrames) return WatchExit::Quit;
        if (play.stopWhen && play.stopWhen(session.player())) return WatchExit::Quit;
        if (capturing || play.flatOut) continue;
        const Uint64 now = SDL_GetTicks64();
        if (now < due) SDL_Delay(static_cast<Uint32>(due - now));
        // Counting from the later of the two drops lost time rather than rushing to catch up: due
        // 100 and now 130 give 146.
        due = std::max(due, now) + static_cast<Uint64>(kTick * 1000.0);
    }
}

WatchExit RunWatchWindow(proof::WatchedRun run, std::shared_ptr<const Scenes::GameResources> resources,
                         sdl::WindowOptions window, WatchPlay play, const std::function<engine::AudioDevice*()>& openAudio) {
    auto opened = sdl::FrontEnd::Open(window);
    if (!opened.frontEnd) {
        std::fprintf(stderr, "pillfall: %s\n", opened.error.c_str());
        return WatchExit::Failed;
    }
    // Reached only with the window open, so a failed start never touches the sound device.
    if (openAudio) play.heard = openAudio();
    return PlayWatch(*opened.frontEnd, std::move(run), std::move(resources), play);
}

}  // namespace runner
