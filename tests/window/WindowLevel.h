#pragma once
// A level in a real SDL window, driven frame by frame the way the app's loop
// does it (events, step, draw, present), with events pushed into SDL's queue
// as a device would put them there.
#include <SDL.h>

#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "Scenes/GameResources.h"
#include "Scripts/playfield/GameFieldController.h"
#include "platform/engine/Engine.h"
#include "platform/sdl/FrontEnd.h"

inline void PrintTo(const Cell& c, std::ostream* os) { *os << "(" << c.x << "," << c.y << ")"; }

namespace windowtest {

constexpr float kStep = 1.0f / 60.0f;

struct WindowLevelOptions {
    int width = 540;  // window points
    int height = 960;
    std::string layout;  // 16 lines of 8, top row first; empty: one red virus at the bottom left
    std::string pills;   // "YB,RR": the pills' colours in spawn order

    static WindowLevelOptions Sized(int width, int height) {
        WindowLevelOptions o;
        o.width = width;
        o.height = height;
        return o;
    }
};

class WindowLevel {
public:
    explicit WindowLevel(const WindowLevelOptions& options = {});
    ~WindowLevel();

    // Why the window did not open; empty when it did.
    const std::string& error() const { return error_; }

    // One frame of the app's loop (without audio).
    void Frame();
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    // Draws what the engine holds now, without stepping, and reads it back.
    engine::Image Drawn();

    void PushKey(SDL_Keycode key, bool down);
    // A left-button event (SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN or UP) at a canvas point.
    void PushMouse(Uint32 type, float canvasX, float canvasY);
    // Window points of a canvas point, through the letterbox.
    SDL_FPoint WindowPoint(float canvasX, float canvasY);

    GameFieldController& field() const;
    // "Canvas/SettingsUI/..." by object names from a root.
    engine::GameObject* Find(const std::string& path) const;
    engine::Engine& engine() { return *engine_; }
    sdl::FrontEnd& frontEnd() { return *frontEnd_; }
    const engine::SpriteAtlas& atlas() const { return *resources_->atlas; }

private:
    std::string error_;
    // The front end draws from the resources' atlas: it goes first.
    std::shared_ptr<const Scenes::GameResources> resources_;
    std::unique_ptr<engine::Engine> engine_;
    std::unique_ptr<sdl::FrontEnd> frontEnd_;
};

// Pushes a left-button mouse event (motion, down or up) at window point
// (x, y) into SDL's queue, as the device would send it to that window.
void PushMouseEvent(SDL_Window& window, Uint32 type, int x, int y);

// Fails the test, with the reason, when the window is not there: a window
// test that cannot get a window must not pass.
#define PF_REQUIRE_WINDOW(level)                                                                         \
    ASSERT_EQ((level).error(), "") << "the window tests need a video driver: CTest runs them with "      \
                                      "SDL_VIDEODRIVER=dummy (or offscreen, or under xvfb-run); run them the same way"

}  // namespace windowtest
