// A player who leaves the window during a match finds it paused: not one
// step is played while they are away, nor after they come back.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "Scenes/GameResources.h"
#include "Scripts/start_screen/VersusDialog.h"
#include "runner/VersusMatch.h"
#include "app/pillfall/VersusWindow.h"
#include "platform/sdl/FrontEnd.h"
#include "tests/support/TempFolder.h"

namespace windowtest {
namespace {

// The frames the match stepped, from its recording's header.
std::string PlayedFrames(bool leave) {
    testsupport::TempFolder dir;
    sdl::WindowOptions wo;
    wo.width = 320;
    wo.height = 240;
    auto opened = sdl::FrontEnd::Open(wo);
    EXPECT_TRUE(opened.frontEnd) << opened.error;
    if (!opened.frontEnd) return "";
    if (leave) {
        // The player has the window, leaves it and comes back.
        SDL_Event window{};
        window.type = SDL_WINDOWEVENT;
        window.window.windowID = SDL_GetWindowID(&opened.frontEnd->window().window());
        for (const Uint8 what : {SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED}) {
            window.window.event = what;
            EXPECT_EQ(SDL_PushEvent(&window), 1) << SDL_GetError();
        }
    }
    std::array<std::shared_ptr<const Scenes::GameResources>, 2> sides;
    for (auto& side : sides) side = Scenes::LoadResources(Scenes::ResourceOptions::Headless());
    runner::VersusPlay play;
    play.maxFrames = 40;
    play.recordPath = dir / "match.txt";
    VersusChoice choice;
    choice.opponent = VersusChoice::Opponent::Hard;
    runner::PlayVersus(*opened.frontEnd, runner::OptionsForChoice(choice, 7), sides, play);
    std::ifstream in(play.recordPath);
    std::ostringstream text;
    text << in.rdbuf();
    const std::string recorded = text.str();
    const size_t at = recorded.find("--frames ");
    EXPECT_NE(at, std::string::npos) << recorded;
    return at == std::string::npos ? "" : recorded.substr(at + 9, recorded.find_first_of(" \n", at + 9) - at - 9);
}

TEST(VersusPause, LeavingTheWindowPausesTheMatchUntilThePlayerResumes) {
    EXPECT_EQ(PlayedFrames(false), "40");
    EXPECT_EQ(PlayedFrames(true), "0");
}

}  // namespace
}  // namespace windowtest
