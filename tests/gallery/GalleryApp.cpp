/*
 * Runs the game without a window and turns its state into pictures. GalleryApp owns the engine,
 * the resources and a temporary data folder, seeds any accounts into that folder before the
 * resources open it, and then advances in frames of one fixed length. RunTo applies scripted input
 * ahead of each frame, and ShapeRenderer draws the app's current state into a software surface and
 * returns the pixels. Both constructors stop at the first failure and leave the reason in error_.
 */
#include "GalleryApp.h"

#include <cstdlib>
#include <filesystem>

#include "Assets/SpriteAtlas.h"
#include "Scenes/GameLevelScene.h"
#include "Scripts/online/CloudManager.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/CanvasWalk.h"
#include "platform/engine/ui/Selectable.h"
#include "platform/services/CloudServices.h"
#include "platform/sdl/Viewport.h"

namespace gallery {
namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

template <class T>
bool Await(engine::MainThreadQueue& queue, const engine::Task<T>& task) {
    // Callbacks are delivered by draining the queue here; the bound of 1000 rounds keeps a task
    // that does not complete from hanging the run.
    for (int i = 0; i < 1000 && !task.IsCompleted(); ++i) queue.Drain();
    return task.Succeeded();
}

// Accounts made and scores written straight into the embedded store the app
// then opens; the last account stays signed in.
std::string SeedPlayers(const std::string& folder, const std::vector<Player>& players) {
    // Declared before cloud, which works through it, so it is destroyed after it.
    engine::MainThreadQueue queue;
    services::CloudServicesOptions o;
    o.dataFolder = folder;
    o.workerThreads = 0;
    o.embeddedArgon2Ops = 1;  // the cheapest hash: these passwords are never typed
    o.embeddedArgon2MemBytes = 8 * 1024;
    services::CloudServices cloud(o, queue);
    for (size_t i = 0; i < players.size(); ++i) {
        const Player& p = players[i];
        auto made = cloud.Auth().CreateUserWithEmailAndPassword(p.email, "secret1");
        if (!Await(queue, made)) return "cannot make " + p.email + ": " + made.Error().message;
        const std::string uid = made.Result().userId;
        if (!Await(queue, cloud.Auth().UpdateDisplayName(p.name))) return "cannot name " + p.email;
        const nlohmann::json record = {{"username", p.name}, {"HighScore", p.highScore}, {"save", "NoData"}};
        if (!Await(queue, cloud.Db().Set({"users", uid}, record))) return "cannot write the record of " + p.email;
        // Signing out closes the round because the display name is set on whoever is signed in.
        // With three players it happens after the first and second only.
        if (i + 1 < players.size()) cloud.Auth().SignOut();
    }
    // An empty text means success; the constructor takes anything else as its error.
    return {};
}

// The names of the controls that show and take input, for a script that missed one.
std::string ShownControls(const engine::Engine& engine) {
    std::string names;
    for (const engine::ui::UiNode& node : engine::ui::WalkCanvases(engine)) {
        const auto* s = node.object->GetComponent<engine::ui::Selectable>();
        if (s && s->interactable) names += " " + node.object->name;
    }
    return names;
}

}  // namespace

GalleryApp::GalleryApp(const Launch& launch) {
    scratch_ = std::make_unique<testsupport::TempFolder>("gallery");
    folder_ = scratch_->path();
    if (!launch.players.empty()) {
        error_ = SeedPlayers(folder_, launch.players);
        // Returns before driver_ is made, so the app must not be stepped once error_ is filled.
        if (!error_.empty()) return;
    }
    Scenes::ResourceOptions ro;
    ro.samples = false;  // silent: the clips are their lengths, as in a muted window
    ro.servicesInline = true;
    ro.dataFolder = folder_;
    if (launch.verifiedBoard) {
        ro.embeddedVerifier = PILLFALL_VERIFY_BINARY;
        ro.watchRuns = true;
    }
    resources_ = Scenes::LoadResources(ro);
    // The hook runs between loading and registering, so its changes to the resources are in place
    // before the first scene loads.
    if (launch.before) launch.before(*resources_);
    Scenes::RegisterScenes(engine_, resources_);
    // Seeded before the scene loads, so random draws made while it starts follow the launch seed
    // too.
    engine_.SeedRandom(launch.seed);
    engine_.LoadScene(Scenes::kStartScene);
    run_.autoplay = launch.autoplay;
    run_.levelFramesFromLoad = true;
    driver_ = std::make_unique<runner::FrameDriver>(run_);
}

GalleryApp::~GalleryApp() {
    // Quit goes first, while the driver and the data folder still exist for whatever the game does
    // on its way out.
    engine_.Quit();
    driver_.reset();
    scratch_.reset();  // the data folder goes once nothing writes to it
}

void GalleryApp::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        driver_->BeforeStep(engine_);
        engine_.Step(kDt);
    }
}

bool GalleryApp::StepUntil(const std::function<bool()>& done, int limit) {
    // The condition is checked before each step, so one that already holds costs no frame. The
    // check after the loop lets the last step count: a limit of 2 gives up to two steps and three
    // checks.
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        Step(1);
    }
    return done();
}

std::string GalleryApp::RunTo(int64_t frame, const runner::UiScript& script, const std::vector<std::string>& entryLines) {
    std::string missed;
    // The target frame is included: from a count of 0, RunTo(3) steps frames 1, 2 and 3, and a
    // second RunTo(3) steps none.
    while (static_cast<int64_t>(engine_.frameCount()) + 1 <= frame) {
        const int64_t next = static_cast<int64_t>(engine_.frameCount()) + 1;
        const int found = script.Apply(next, engine_);
        int wanted = 0;
        // The trailing space keeps frame 1 from matching a line for frame 12; rfind from position
        // 0 tests only the start of the line.
        const std::string prefix = std::to_string(next) + " ";
        for (const std::string& line : entryLines) wanted += line.rfind(prefix, 0) == 0;
        // Apply tells how many controls were found, not which, so one miss out of two lines
        // reports both. The report is made before the step, while the controls the script met are
        // still showing.
        if (found < wanted) {
            for (const std::string& line : entryLines)
                if (line.rfind(prefix, 0) == 0) missed += "  " + line + "\n";
            missed += "  (controls shown then:" + ShownControls(engine_) + ")\n";
        }
        Step(1);
    }
    return missed;
}

ShapeRenderer::ShapeRenderer(int width, int height, const Scenes::GameResources& resources)
    : width_(width), height_(height) {
    surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!surface_) {
        error_ = SDL_GetError();
        return;
    }
    renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
    if (!renderer_) {
        error_ = SDL_GetError();
        return;
    }
    auto opened = sdl::SceneRenderer::Open(*renderer_, *resources.atlas, kFont, kBoldFont);
    if (!opened.renderer) {
        error_ = opened.error;
        return;
    }
    draw_ = std::move(opened.renderer);
    for (const engine::ImageEffect& effect : resources.imageEffects) draw_->effects().Register(effect);
    // Players' photos, as the window finds them.
    draw_->sprites().SetFallback([](std::string_view name) -> const engine::Image* {
        // Looked up at each request instead of being captured once, so a manager that appears or
        // goes later is respected; without one there is no photo.
        const CloudManager* online = CloudManager::_instance.get();
        return online ? online->PhotoImage(name) : nullptr;
    });
    draw_->RecordTexts(&drawn_);
}

engine::Image ShapeRenderer::Render(GalleryApp& app, int settle) {
    const sdl::Viewport viewport = sdl::Viewport::Fit(width_, height_, 540, 960);
    // The view area is set before settling so those frames already run with this picture's shape.
    // Settling advances the app itself, so a later RunTo counts these frames too.
    app.engine().SetViewArea(viewport.VisibleCanvas());
    app.Step(settle);
    draw_->Draw(app.engine(), viewport);
    return sdl::ReadRendererPixels(*renderer_);
}

}  // namespace gallery
