#pragma once
// A verified run played back: from the command line (--watch URL:UID,
// headless or in a window of its own), and the pieces the menu's window
// uses when the scoreboard asks for a replay.
#include <memory>

#include "Scenes/GameResources.h"
#include "app/pillfall/AppFlags.h"
#include "platform/engine/audio/AudioDevice.h"

namespace engine {
class AudioMixer;
}

namespace launch {

// --watch's exit code: 0 played, 1 the run could not be fetched or played, kUsageError a bad target.
int RunWatch(const AppFlags& flags);

// What a replay draws with: the game's pictures, and a folder of its own, so
// nothing a watched level does can touch the player's save.
std::shared_ptr<const Scenes::GameResources> WatchResources(bool heard = false);

#ifndef __EMSCRIPTEN__
// The replay's own sound device, at the player's volumes; null when muted or there is none.
std::unique_ptr<engine::AudioDevice> WatchSound(bool mute, const Scenes::GameResources& watch,
                                                const engine::AudioMixer* player);
#endif

}  // namespace launch
