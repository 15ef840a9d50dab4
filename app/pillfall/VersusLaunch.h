#pragma once
// A match of two fields from the command line (--versus), headless or in a
// window of its own, and the match the start screen's Versus dialog asks for.
#include "app/pillfall/AppFlags.h"
#include "app/pillfall/VersusWindow.h"

struct VersusChoice;
namespace engine {
class Engine;
}

namespace launch {

// RunVersus's answer when the player left a match for the menu.
inline constexpr int kBackToMenu = -1;

// The exit code of the match, or kBackToMenu.
int RunVersus(const AppFlags& flags);

#ifndef __EMSCRIPTEN__
// The match the start screen's Versus dialog asked for, in the menu's window.
runner::VersusExit PlayVersusFromMenu(const AppFlags& flags, const VersusChoice& choice, const Scenes::GameResources& app,
                                      engine::Engine& menu, sdl::FrontEnd& fe);
#endif

}  // namespace launch
