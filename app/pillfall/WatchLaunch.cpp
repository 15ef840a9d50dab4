/*
 * Takes a replay asked for on the command line from its target text to an exit code, and supplies
 * the pictures and sound a replay needs. A target that does not parse ends the launch before
 * anything is fetched; a good one goes to the headless runner or to a window. The window path
 * fetches the run first, then loads resources and opens the window, with sound left to a callback.
 */
#include "app/pillfall/WatchLaunch.h"

#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <variant>

#include "app/pillfall/LaunchSupport.h"
#include "app/pillfall/WatchWindow.h"
#include "platform/engine/Log.h"
#include "platform/sdl/WindowOptions.h"
#include "runner/WatchCommand.h"
#ifndef __EMSCRIPTEN__
#include "platform/sdl/audio/SdlAudioDevice.h"
#endif

namespace launch {

std::shared_ptr<const Scenes::GameResources> WatchResources(bool heard) {
    Scenes::ResourceOptions ro = Scenes::ResourceOptions::Headless();
    ro.art = true;
    ro.audio = true;  // its music logic runs, heard or not
    ro.samples = heard;
    return Scenes::LoadResources(ro);
}

#ifndef __EMSCRIPTEN__
std::unique_ptr<engine::AudioDevice> WatchSound(bool mute, const Scenes::GameResources& watch,
                                                const engine::AudioMixer* player) {
    if (mute) return nullptr;
    // Copied before the device opens. A null player, or a level its mixer does not have, leaves
    // the replay's own setting alone.
    for (const char* level : {"MusicVol", "SoundsVol"}) {
        float db = 0;
        if (player && player->GetFloat(level, db)) watch.mixer->SetFloat(level, db);
    }
    auto opened = sdl::SdlAudioDevice::Open(*watch.mixer);
    if (!opened.device) engine::Debug::LogWarning("no sound in the replay: " + opened.error);
    return std::move(opened.device);
}
#endif

namespace {

// pillfall --watch URL:UID in a window of its own.
int WatchInWindow(const AppFlags& f, const runner::WatchTarget& target) {
#ifdef __EMSCRIPTEN__
    (void)f;
    (void)target;
    return Fail("--watch is not in the browser");
#else
    auto fetched = runner::FetchWatchedRun(target, f.dataDir);
    // The result holds either the reason for failure or the run, so past this check the std::get
    // below cannot throw.
    if (auto* why = std::get_if<std::string>(&fetched)) {
        std::fprintf(stderr, "pillfall: %s\n", why->c_str());
        return 1;
    }
    auto resources = WatchResources(!f.mute);
    sdl::WindowOptions wo;
    wo.atlas = resources->atlas.get();
    wo.imageEffects = resources->imageEffects;
    wo.width = f.windowWidth;
    wo.height = f.windowHeight;
    wo.fullscreen = f.fullscreen;
    wo.renderer = f.rendererKind;
    runner::WatchPlay play;
    play.screenshotPath = f.screenshot;
    play.screenshotFrames = f.frames >= 0 ? WindowFrames(f.frames) : f.screenshotFrames;
    // Without a capture the same flag limits the length instead; with one, maxFrames stays 0 and
    // the saved picture ends the replay.
    if (f.screenshot.empty() && f.frames >= 0) play.maxFrames = WindowFrames(f.frames);
    // Owns the device that play.heard only points to. Declared after resources, it is destroyed
    // before the mixer it was opened on.
    std::unique_ptr<engine::AudioDevice> sound;
    const auto openAudio = [&]() -> engine::AudioDevice* {
        sound = WatchSound(f.mute, *resources, nullptr);
        return sound.get();
    };
    const runner::WatchExit how =
        runner::RunWatchWindow(std::move(std::get<proof::WatchedRun>(fetched)), resources, wo, play, openAudio);
    return how == runner::WatchExit::Failed ? 1 : 0;
#endif
}

}  // namespace

int RunWatch(const AppFlags& f) {
    std::string problem;
    const std::optional<runner::WatchTarget> target = runner::ParseWatchTarget(f.watch, problem);
    if (!target) return Fail(problem);
    if (f.headless) return runner::WatchHeadless(*target, f.dataDir, f.stateOut);
    return WatchInWindow(f, *target);
}

}  // namespace launch
