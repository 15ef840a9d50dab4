#pragma once
// A match in the window: both fields under the match's own strip (one Menu
// and one sound button for both), side by side or stacked as the window's
// shape suits (MatchLayout), each side on its player's keys and pad
// (VersusControls). Escape (or a Pause key) pauses both; after the match its
// result screen shows, where Play again (R, Return, the pad's A) plays again
// and Menu (Escape, the pad's B or Start) leaves. Side two's effects are heard a
// little lower than side one's, so the players can tell them apart; its
// music is not (two level tracks at once would be noise).
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "Scenes/GameResources.h"
#include "runner/VersusMatch.h"
#include "platform/engine/Controls.h"
#include "platform/engine/audio/AudioDevice.h"
#include "platform/sdl/SplitView.h"
#include "platform/sdl/WindowOptions.h"

namespace sdl {
class FrontEnd;
}

namespace runner {

enum class VersusExit { Quit, Menu, Failed };

struct VersusPlay {
    float dt = 1.0f / 60.0f;
    // A capture: a PNG of this frame, then quit (as for a level).
    std::string screenshotPath;
    int screenshotFrames = 0;
    // The capture is of the result screen, once the match is over
    // (screenshotFrames, when above 0, the frame it gives up at).
    bool screenshotAtEnd = false;
    int maxFrames = 0;  // 0: until the players leave
    // Pumps resources[0]'s mixer; side two's effects join that mixer. Null:
    // nothing heard, each side's own null device moves its sounds on.
    engine::AudioDevice* heard = nullptr;
    // Player one's and player two's tables.
    std::array<engine::ControlBindings, 2> bindings{engine::ControlBindings::Defaults(0),
                                                    engine::ControlBindings::Defaults(1)};
    // When set, the last match played is written there as a versus input
    // script (the headless --record's format) as the window leaves it.
    std::string recordPath;
    // Called before each frame's events are read, with the frame's number
    // from 0 (tests push device events into SDL's queue here).
    std::function<void(int frame)> beforeFrame;
};

// How far under side one's effects side two's play, in decibels.
inline constexpr float kSideTwoQuieterDb = 7.0f;

// Where a match's two fields go in a window of that many pixels: under the
// match's strip, side by side or stacked (SplitLayout::Arrange).
sdl::SplitLayout MatchLayout(int pixelWidth, int pixelHeight);

// On a front end that is already open (the menu's window).
VersusExit PlayVersus(sdl::FrontEnd& frontEnd, const VersusOptions& options,
                      std::array<std::shared_ptr<const Scenes::GameResources>, 2> resources, const VersusPlay& play);

// In a window of its own (pillfall --versus): opens it, then PlayVersus.
// The device `openAudio` opens (or null) becomes play.heard.
VersusExit RunVersusWindow(const VersusOptions& options, std::array<std::shared_ptr<const Scenes::GameResources>, 2> resources,
                           sdl::WindowOptions window, const std::function<engine::AudioDevice*()>& openAudio,
                           VersusPlay play);

}  // namespace runner
