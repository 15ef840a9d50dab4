/*
 * Folds window events into two flags, keyboard focus and visibility, and reports to the engine
 * whether both hold.
 */
#include "platform/sdl/WindowFocus.h"

namespace sdl {

void WindowFocus::Handle(const SDL_Event& event, engine::Engine& engine) {
    if (event.type != SDL_WINDOWEVENT) return;
    switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: keyboard_ = false; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            keyboard_ = true;
            hadFocus_ = true;
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN: visible_ = false; break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: visible_ = true; break;
        default: return;
    }
    // A minimized window that gains the focus still reports false until a restored, maximized or
    // shown event arrives.
    if (hadFocus_) engine.SetFocused(keyboard_ && visible_);
}

}  // namespace sdl
