#pragma once
// A match's screens in the window: what each side's level screen gets (its
// name in place of the level's own Menu and sound buttons, the rounds it has
// won under a caption, the halves waiting for it), and the match's own screen
// over both fields (one strip with Menu and sound, the result screen).
//
// The match's screen (canvas units, 540 x 960, drawn over the whole window):
//   "VersusBar" (laid along the window's top) with "VersusMenuButton" and
//   "VersusSoundButton"; "VersusPaused" (shown while the match is paused);
//   "VersusResultUI" (hidden until the match is over), a panel with
//   "VersusWinner" (the title), "VersusRounds", the table "VersusTable"
//   (a column head "Side1Name", "Side2Name"; rows "RoundsWon", "Score",
//   "VirusesCleared", "HalvesSent", each "<row>1" and "<row>2" for the two
//   sides), and the buttons "PlayAgainButton" and "ResultMenuButton".
// Each side's screen: "SideLabel" (where the level's Menu and sound buttons
// were), "RoundsBlock" with "RoundsCaption" and "RoundMark1", "RoundMark2",
// and "WaitingMarks" with "Waiting1".."Waiting12".
#include <array>

#include "Scripts/versus/VersusScreen.h"
#include "Scripts/versus/VersusSideHud.h"
#include "platform/engine/Engine.h"

namespace Scenes {

// How much of a side's canvas a match must show, from its top: all but the
// touch pad's strip (a match is played on keys and pads).
inline constexpr float kVersusShownHeight = 842;
// The strip along the window's top, in canvas units of the whole window.
inline constexpr float kVersusBarHeight = 64;

// The two sides' names: against the computer "You" and "CPU", else the players'.
std::array<VersusSideName, 2> VersusSideNames(bool againstComputer);

// The match's screen, in an engine of its own (the one the window's events go to).
VersusScreen& BuildVersusScreen(engine::Engine& engine, bool againstComputer);

// Dresses a side's freshly built level screen for the match.
VersusSideHud& DressVersusSide(engine::Engine& side, const VersusSideName& name);

}  // namespace Scenes
