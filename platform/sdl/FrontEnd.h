#pragma once
// The desktop front end: a window, the drawing of the engine's state and
// the device input, put together. The app either calls RunWindowed (the
// whole loop) or drives a FrontEnd itself:
//
//   auto opened = sdl::FrontEnd::Open(options);
//   if (!opened.frontEnd) { print opened.error; exit 1; }
//   while (opened.frontEnd->PollEvents(engine)) { engine.Step(dt); opened.frontEnd->Draw(engine); opened.frontEnd->Present(); }
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/SpriteAtlas.h"
#include "platform/sdl/InputTranslator.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/Window.h"
#include "platform/sdl/WindowFocus.h"
#include "platform/sdl/WindowOptions.h"

namespace engine {
class Engine;
}

namespace sdl {

class FrontEnd {
public:
    struct OpenResult {
        std::unique_ptr<FrontEnd> frontEnd;
        std::string error;  // one line: what is missing and what to do
    };
    static OpenResult Open(const WindowOptions& options);
    ~FrontEnd();
    FrontEnd(const FrontEnd&) = delete;
    FrontEnd& operator=(const FrontEnd&) = delete;

    // Feeds this frame's device events into the engine's input, and makes
    // the window fill the screen or not as the engine now asks (F11 and
    // Alt+Enter flip that). Returns false when the window was closed (after
    // telling the engine to quit).
    bool PollEvents(engine::Engine& engine);
    void Draw(const engine::Engine& engine);
    // Draws only a frame that differs from the one shown (see SceneRenderer);
    // when it returns false there is nothing to present.
    bool DrawIfChanged(const engine::Engine& engine);
    void Present();
    // The frame drawn last (call after Draw, before Present).
    bool SaveScreenshot(const std::string& path, std::string* error = nullptr);

    Window& window() { return *window_; }
    SceneRenderer& renderer() { return *scene_; }

private:
    FrontEnd() = default;
    // F11 and Alt+Enter: the front end's own keys, which the game never sees.
    bool IsFullscreenKey(const SDL_Event& event) const;
    void FollowFullscreen(engine::Engine& engine);

    std::unique_ptr<SdlLibrary> library_;
    std::unique_ptr<engine::SpriteAtlas> ownAtlas_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<SceneRenderer> scene_;
    InputTranslator input_;
    WindowFocus focus_;
    bool fullscreen_ = false;  // what the window was last told
    bool adoptedFullscreen_ = false;
    std::function<void(bool)> fullscreenChanged_;
};

}  // namespace sdl
