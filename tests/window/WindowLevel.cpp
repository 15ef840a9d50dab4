/*
 * Sets up a level behind a real SDL window and feeds it through SDL's event queue. The constructor
 * loads the resources, opens the front end on their atlas and prepares the level last; a failure
 * on the way leaves its reason in error_ and the level unprepared, so error() has to be checked
 * first. The push methods only queue events, which wait there until Frame polls them.
 */
#include "WindowLevel.h"

#include <sstream>

#include "runner/HeadlessRunner.h"
#include "runner/LevelLayout.h"

namespace windowtest {
namespace {

const char* kOneVirus =
    "........\n........\n........\n........\n........\n........\n........\n........\n"
    "........\n........\n........\n........\n........\n........\n........\nr.......\n";

}  // namespace

WindowLevel::WindowLevel(const WindowLevelOptions& options) {
    Scenes::ResourceOptions ro;
    ro.audio = false;  // nothing here listens; the art is what is drawn
    resources_ = Scenes::LoadResources(ro);
    engine_ = std::make_unique<engine::Engine>();

    sdl::WindowOptions wo;
    wo.width = options.width;
    wo.height = options.height;
    wo.vsync = false;
    wo.atlas = resources_->atlas.get();
    wo.imageEffects = resources_->imageEffects;
    auto opened = sdl::FrontEnd::Open(wo);
    // frontEnd_ stays null on this path. The fallback text keeps error_ from being empty, which
    // would read as success.
    if (!opened.frontEnd) {
        error_ = opened.error.empty() ? "the front end did not open" : opened.error;
        return;
    }
    frontEnd_ = std::move(opened.frontEnd);

    runner::LevelOptions lo;
    const auto layout = runner::ParseLayout(options.layout.empty() ? kOneVirus : options.layout, 8, 16);
    if (!layout.error.empty()) {
        error_ = "layout: " + layout.error;
        return;
    }
    lo.layout = layout.pieces;
    if (!options.pills.empty()) {
        const auto pills = runner::ParsePillList(options.pills);
        if (!pills.error.empty()) {
            error_ = "pills: " + pills.error;
            return;
        }
        lo.pills = pills.pills;
    }
    runner::PrepareLevel(*engine_, lo, resources_);
}

WindowLevel::~WindowLevel() {
    // resources_ is released after this body, so the atlas lent out as a raw pointer outlives its
    // borrowers.
    frontEnd_.reset();
    engine_.reset();
}

// Events are polled before the step, so a key pushed before the call reaches the engine in time
// for this frame. The step is fixed at 1/60 s: 9 frames pass 0.15 s to the engine however fast the
// test runs.
void WindowLevel::Frame() {
    frontEnd_->PollEvents(*engine_);
    engine_->Step(kStep);
    frontEnd_->Draw(*engine_);
    frontEnd_->Present();
}

engine::Image WindowLevel::Drawn() {
    frontEnd_->Draw(*engine_);
    // Read before any Present, after which SDL no longer guarantees the back buffer's contents.
    return frontEnd_->window().ReadPixels();
}

void WindowLevel::PushKey(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = SDL_GetWindowID(&frontEnd_->window().window());
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

SDL_FPoint WindowLevel::WindowPoint(float canvasX, float canvasY) {
    const sdl::Viewport v = frontEnd_->window().CurrentViewport();
    // A rectangle of no size stands for the point. The viewport gives pixels, and dividing by the
    // scale gives points: at a scale of 2, pixel 300 is point 150.
    const engine::ui::Rect px = v.ToPixels({canvasX, canvasY, 0, 0});
    const float scale = frontEnd_->window().PointScale();
    return {px.x / scale, px.y / scale};
}

void PushMouseEvent(SDL_Window& window, Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    const Uint32 id = SDL_GetWindowID(&window);
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = id;
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.windowID = id;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void WindowLevel::PushMouse(Uint32 type, float canvasX, float canvasY) {
    const SDL_FPoint p = WindowPoint(canvasX, canvasY);
    PushMouseEvent(frontEnd_->window().window(), type, static_cast<int>(p.x), static_cast<int>(p.y));
}

GameFieldController& WindowLevel::field() const {
    return *engine_->FindWithTag("GameField")->GetComponent<GameFieldController>();
}

engine::GameObject* WindowLevel::Find(const std::string& path) const {
    std::stringstream parts(path);
    std::string part;
    std::getline(parts, part, '/');
    // The first name is looked up in the engine, each later one under the object found before it.
    // A name that is not found ends the walk with null.
    engine::GameObject* at = engine_->Find(part);
    while (at && std::getline(parts, part, '/')) at = at->transform().Find(part);
    return at;
}

}  // namespace windowtest
