#pragma once
// The game's command line in two steps: read the flags, then refuse the
// combinations that cannot run. Each answers the exit code when the game
// stops there (--help, a bad flag), nothing when it goes on.
#include <optional>

#include "app/pillfall/AppFlags.h"

namespace launch {

std::optional<int> ParseCommandLine(int argc, char** argv, AppFlags& flags);

// Checks what no flag's own check can: values read from text (the window size,
// the renderer) and flags that do not go together. Fills in what follows from them.
std::optional<int> ValidateFlags(AppFlags& flags);

// Whether the flags ask for a level straight away rather than the start screen.
// `afterMatch`: the window comes back to the menu from a match, which had the level flags.
bool WantsLevelStraightAway(const AppFlags& flags, bool afterMatch);

}  // namespace launch
