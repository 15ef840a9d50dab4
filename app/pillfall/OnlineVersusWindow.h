#pragma once
// An online match in the window, once the service has paired the player:
// the player's field on the left, played on the player's keys and pad at the
// match's pace, and the opponent's on the right, replayed from the service's
// stream a little behind. There is no pause (the other player plays on); the
// Menu button or Escape leaves, which forfeits a match under way. The result
// screen says who won and how the player's rating moved; Menu (Escape, the
// pad's B or Start) goes back to the start screen.
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/pillfall/VersusWindow.h"
#include "runner/OnlineSession.h"

namespace runner {

struct OnlineWindowPlay {
    double fps = 60;  // the match's pace; the service holds a side to it
    std::array<engine::ControlBindings, 2> bindings{engine::ControlBindings::Defaults(0),
                                                    engine::ControlBindings::Defaults(1)};
    std::shared_ptr<uint8_t> keys;  // where the player's keys go each frame for the session's field
    int maxFrames = 0;              // 0: until the player leaves
    // A capture: a PNG of this frame of the match (or of the result's second frame, if it comes first), then quit.
    std::string screenshotPath;
    int screenshotFrames = 0;
    // Tests: after each frame is drawn, with the frame's number and whether the result shows.
    std::function<void(sdl::FrontEnd& fe, int frame, bool over)> afterDraw;
};

// The line under the result about the rating ("Rating 1516 (+16)"); empty when the service gave none.
std::string RatingLine(double before, double after);

VersusExit PlayOnlineVersus(sdl::FrontEnd& frontEnd, OnlineSession& session, const OnlineWindowPlay& play);

}  // namespace runner
