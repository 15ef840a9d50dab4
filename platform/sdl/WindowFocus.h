#pragma once
// Whether the player can see and play the game, from the window's events:
// the window has the keyboard focus and is neither minimized nor hidden.
// A browser tab in the background and a page that lost the focus come in
// as the same events. The engine is told each change; what the game does
// about it (a level pauses) is the game's business.
#include <SDL.h>

#include "platform/engine/Engine.h"

namespace sdl {

class WindowFocus {
public:
    // A window event; anything else is passed over.
    void Handle(const SDL_Event& event, engine::Engine& engine);

private:
    bool keyboard_ = true;
    bool visible_ = true;
    // Until the window first has the focus nothing counts: a window being
    // opened is mapped, unmapped and mapped again on some desktops, and a
    // player who never had the window has not left it.
    bool hadFocus_ = false;
};

}  // namespace sdl
