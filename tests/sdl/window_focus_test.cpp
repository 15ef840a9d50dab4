// The window's focus, minimize and hide events become the engine's "the
// player has left" state; every other event leaves it alone.
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/sdl/WindowFocus.h"

namespace {

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event ev{};
    ev.type = SDL_WINDOWEVENT;
    ev.window.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    return ev;
}

TEST(WindowFocus, LeavingAndComingBackAsTheWindowSaysIt) {
    struct Step {
        Uint8 event;
        bool focused;
        uint32_t losses;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"focus lost and back", {{SDL_WINDOWEVENT_FOCUS_LOST, false, 1}, {SDL_WINDOWEVENT_FOCUS_GAINED, true, 1}}},
        {"minimized and restored",
         {{SDL_WINDOWEVENT_MINIMIZED, false, 1}, {SDL_WINDOWEVENT_RESTORED, true, 1}}},
        {"hidden and shown", {{SDL_WINDOWEVENT_HIDDEN, false, 1}, {SDL_WINDOWEVENT_SHOWN, true, 1}}},
        // Minimizing takes the focus too: one loss, and back only when both are back.
        {"minimized with the focus",
         {{SDL_WINDOWEVENT_FOCUS_LOST, false, 1},
          {SDL_WINDOWEVENT_MINIMIZED, false, 1},
          {SDL_WINDOWEVENT_RESTORED, false, 1},
          {SDL_WINDOWEVENT_FOCUS_GAINED, true, 1},
          {SDL_WINDOWEVENT_FOCUS_LOST, false, 2}}},
        {"other window events",
         {{SDL_WINDOWEVENT_MOVED, true, 0}, {SDL_WINDOWEVENT_RESIZED, true, 0}, {SDL_WINDOWEVENT_LEAVE, true, 0},
          {SDL_WINDOWEVENT_EXPOSED, true, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine e;
        sdl::WindowFocus focus;
        focus.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), e);  // the window opened and the player has it
        for (const Step& s : c.steps) {
            focus.Handle(WindowEvent(s.event), e);
            EXPECT_EQ(e.focused(), s.focused) << int(s.event);
            EXPECT_EQ(e.focusLosses(), s.losses) << int(s.event);
        }
    }
    // A window being opened: shown, hidden, shown again, then the focus.
    // Nothing there is the player leaving.
    engine::Engine e;
    sdl::WindowFocus focus;
    for (const Uint8 opening : {SDL_WINDOWEVENT_SHOWN, SDL_WINDOWEVENT_HIDDEN, SDL_WINDOWEVENT_SHOWN,
                                SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED})
        focus.Handle(WindowEvent(opening), e);
    EXPECT_TRUE(e.focused());
    EXPECT_EQ(e.focusLosses(), 0u);
    // Not a window event at all: a key press is no focus news.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.window.event = SDL_WINDOWEVENT_FOCUS_LOST;  // the union's bytes must not be read as one
    focus.Handle(key, e);
    EXPECT_TRUE(e.focused());
}

}  // namespace
