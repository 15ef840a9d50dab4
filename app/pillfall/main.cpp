// pillfall: the game. In a window by default; --headless runs the level
// scene with a fixed step and prints its state as JSON.
//
// Four steps: read the flags, refuse what cannot run, then play a match
// (--versus), a replay (--watch) or a level or the start screen, headless or
// in the window.
#include "app/pillfall/CommandLine.h"
#include "app/pillfall/LevelLaunch.h"
#include "app/pillfall/VersusLaunch.h"
#include "app/pillfall/WatchLaunch.h"

int main(int argc, char** argv) {
    launch::AppFlags f;
    if (const std::optional<int> done = launch::ParseCommandLine(argc, argv, f)) return *done;
    if (const std::optional<int> refused = launch::ValidateFlags(f)) return *refused;
    if (f.given.watch) return launch::RunWatch(f);

    bool menuAfterVersus = false;
    if (f.given.versus) {
        const int versus = launch::RunVersus(f);
        if (versus != launch::kBackToMenu) return versus;
        // The menu after a match: the match's own flags stay with it.
        menuAfterVersus = true;
        f.autoplay = false;
        f.inputFile.clear();
        f.recordFile.clear();  // the match's recording is written; the menu records nothing over it
    }
    f.directLevel = launch::WantsLevelStraightAway(f, menuAfterVersus);

    launch::LevelLaunch level;
    if (const std::optional<int> refused = launch::PrepareLevelLaunch(f, level)) return *refused;
    return f.headless ? launch::RunHeadless(f, level) : launch::RunWindow(f, level);
}
