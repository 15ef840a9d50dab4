#pragma once
// A match in the window: both fields side by side, keyboard halves for two
// players (or the whole keyboard against the computer), Escape pauses both,
// and after the match R (or Return) plays it again and Escape leaves.
#include <array>
#include <functional>
#include <memory>

#include "Scenes/GameResources.h"
#include "app/pillfall/VersusMatch.h"
#include "platform/engine/audio/AudioDevice.h"
#include "platform/sdl/WindowOptions.h"

namespace runner {

enum class VersusExit { Quit, Menu, Failed };

// resources[0] is heard (its mixer feeds the device `openAudio` opens);
// side two's sounds go to its own silent mixer.
VersusExit RunVersusWindow(const VersusOptions& options, std::array<std::shared_ptr<const Scenes::GameResources>, 2> resources,
                           sdl::WindowOptions window, const std::function<engine::AudioDevice*()>& openAudio);

}  // namespace runner
