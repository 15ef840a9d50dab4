#pragma once
// The whole app in this process as the headless start-screen run builds it
// (art drawn, clips silent, online requests answered inside the frame that
// makes them by the embedded service in a data folder of its own), driven
// by a UI script and drawn by the front end's renderer on SDL's software
// renderer into a surface of each window shape.
#include <SDL.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Scenes/GameResources.h"
#include "runner/HeadlessRunner.h"
#include "runner/UiScript.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlLibrary.h"
#include "tests/support/TempFolder.h"
#include "platform/sdl/TextCheck.h"
#include "platform/sdl/Window.h"

namespace gallery {

constexpr float kDt = 1.0f / 60.0f;

// A player of the seeded scoreboard.
struct Player {
    std::string email, name;
    int highScore;
};

struct Launch {
    uint64_t seed = 7;
    // Accounts and scores in the embedded service before the app starts; the
    // last one stays signed in (its session kept in the data folder).
    std::vector<Player> players = {};
    bool autoplay = false;  // the built-in player plays every level
    // The app's board is a verified one (the players' scores were written
    // before it was), and the app plays runs back: its rows offer Watch.
    bool verifiedBoard = false;
    // Runs on the app's resources before its first frame (preferences, faults).
    std::function<void(const Scenes::GameResources&)> before = {};
};

class GalleryApp {
public:
    explicit GalleryApp(const Launch& launch);
    ~GalleryApp();
    GalleryApp(const GalleryApp&) = delete;
    GalleryApp& operator=(const GalleryApp&) = delete;

    // Empty when the app could not be made (the reason).
    const std::string& error() const { return error_; }

    // Steps the app to frame `frame`, carrying out `script` on the way; the
    // entries that found no widget, as "FRAME entry" lines (empty: all did).
    std::string RunTo(int64_t frame, const runner::UiScript& script, const std::vector<std::string>& entryLines);
    // Steps until `done` holds (checked before each step), at most `limit` frames.
    bool StepUntil(const std::function<bool()>& done, int limit);
    void Step(int frames);

    engine::Engine& engine() { return engine_; }
    const Scenes::GameResources& resources() const { return *resources_; }

private:
    std::unique_ptr<testsupport::TempFolder> scratch_;
    std::string folder_;
    std::string error_;
    std::shared_ptr<const Scenes::GameResources> resources_;
    engine::Engine engine_;
    runner::RunOptions run_;
    std::unique_ptr<runner::FrameDriver> driver_;
};

// A window shape's surface, software renderer and the front end's scene renderer.
class ShapeRenderer {
public:
    ShapeRenderer(int width, int height, const Scenes::GameResources& resources);
    const std::string& error() const { return error_; }

    // Points the app's view at this shape, steps `settle` frames so layouts
    // that follow the shape have done so, draws, and reads the frame back.
    engine::Image Render(GalleryApp& app, int settle = 2);
    // The texts of the frame drawn last that were meant to show and did not.
    std::vector<sdl::UnseenText> Unseen(const engine::Engine& engine) const {
        return sdl::TextsNotShown(engine, drawn_);
    }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    int width_, height_;
    std::string error_;
    std::unique_ptr<SDL_Surface, sdl::SurfaceDeleter> surface_;
    std::unique_ptr<SDL_Renderer, sdl::RendererDeleter> renderer_;
    std::unique_ptr<sdl::SceneRenderer> draw_;
    std::vector<sdl::SceneRenderer::DrawnText> drawn_;
};

}  // namespace gallery
