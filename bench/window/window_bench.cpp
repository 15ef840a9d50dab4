// What the desktop front end costs: one full frame of a level-20 field drawn
// by SDL's software renderer at 540 x 960 (target under 2 ms), and the app's
// start-up to its first drawn frame (target under 300 ms).
#include <benchmark/benchmark.h>

#include <SDL.h>

#include <cstdio>
#include <memory>

#include "Scenes/GameResources.h"
#include "Scripts/playfield/Bonus.h"
#include "Scripts/playfield/GameFieldController.h"
#include "Scripts/playfield/VirusController.h"
#include "runner/HeadlessRunner.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/sdl/FrontEnd.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/Window.h"
#include "platform/sdl/WorldLayer.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kWidth = 540, kHeight = 960;

// A 540 x 960 surface in memory with SDL's software renderer on it.
struct SoftwareTarget {
    std::unique_ptr<sdl::SdlLibrary> library;
    std::unique_ptr<SDL_Surface, sdl::SurfaceDeleter> surface;
    std::unique_ptr<SDL_Renderer, sdl::RendererDeleter> renderer;
    std::unique_ptr<sdl::SceneRenderer> scene;
    std::string error;

    explicit SoftwareTarget(const Scenes::GameResources& resources) {
        auto lib = sdl::SdlLibrary::Open(false);
        if (!lib.library) {
            error = lib.error;
            return;
        }
        library = std::move(lib.library);
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888));
        if (surface) renderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
        if (!renderer) {
            error = SDL_GetError();
            return;
        }
        const sdl::WindowOptions fonts;
        auto opened = sdl::SceneRenderer::Open(*renderer, *resources.atlas, fonts.fontPath, fonts.boldFontPath);
        if (!opened.renderer) {
            error = opened.error;
            return;
        }
        scene = std::move(opened.renderer);
        for (const engine::ImageEffect& effect : resources.imageEffects) scene->effects().Register(effect);
    }
    ~SoftwareTarget() {
        scene.reset();
        renderer.reset();
    }
    void Draw(const engine::Engine& e) {
        scene->Draw(e, sdl::Viewport::Fit(kWidth, kHeight, engine::ui::Canvas::kWidth, engine::ui::Canvas::kHeight));
        SDL_RenderFlush(renderer.get());  // the software renderer may batch; the pixels must be there
    }
};

// Four kill bursts and a two-digit bonus popup, as a cleared line leaves them.
void SpawnEffects(engine::Engine& e, GameFieldController& field) {
    int bursts = 0;
    for (VirusController* v : e.FindObjectsOfType<VirusController>()) {
        if (bursts == 4) break;
        if (!v->gameObject().CompareTag("Virus")) continue;
        v->SpawnKillEffect();
        ++bursts;
    }
    if (engine::GameObject* popup = e.Instantiate(*field._bonus, {0.5f, 2.0f, -2.0f})) {
        if (auto* bonus = popup->GetComponent<Bonus>()) bonus->SetBonusNumbers(16);
        e.Destroy(popup, 0.9f);
    }
}

// A level-20 field mid-game: 84 viruses, the pill and the next one, the HUD,
// the effects a few frames into their animation.
GameFieldController& BuildBusyLevel(engine::Engine& e, std::shared_ptr<const Scenes::GameResources> resources) {
    runner::LevelOptions o;
    o.level = 20;
    o.seed = 5;
    o.sixColours = true;
    runner::PrepareLevel(e, o, std::move(resources));
    e.Step(kStep);
    e.Step(kStep);
    auto& field = *e.FindWithTag("GameField")->GetComponent<GameFieldController>();
    SpawnEffects(e, field);
    for (int i = 0; i < 4; ++i) e.Step(kStep);
    return field;
}

// Every frame is a new frame of the game: the viruses' animations run, the
// bursts and the popup come back before they end, and the pill stays in its
// start hold so that the field stays full. Only the drawing is timed.
void BM_DrawFullFrame(benchmark::State& state) {
    Scenes::ResourceOptions ro;
    ro.audio = false;
    auto resources = Scenes::LoadResources(ro);
    engine::Engine e;
    GameFieldController& field = BuildBusyLevel(e, resources);
    SoftwareTarget target(*resources);
    if (!target.scene) {
        state.SkipWithError(target.error.c_str());
        return;
    }
    int64_t frame = 0;
    auto next = [&] {
        e.Step(kStep);
        field.IsFirstPoolOfPills = true;
        if (++frame % 45 == 0) SpawnEffects(e, field);
    };
    // The game as it runs after its first half second: textures made, the
    // scenery that does not change held as one picture.
    for (int i = 0; i <= sdl::WorldLayer::kSettleFrames; ++i) {
        next();
        target.Draw(e);
    }
    for (auto _ : state) {
        state.PauseTiming();
        next();
        state.ResumeTiming();
        target.Draw(e);
    }
    state.counters["sprites"] = static_cast<double>(e.FindObjectsOfType<engine::SpriteRenderer>().size());
    state.counters["viruses"] = e.CountWithTag("Virus");
}
BENCHMARK(BM_DrawFullFrame)->Unit(benchmark::kMillisecond);

// As the app starts a level in its window: the art and the sound built (the
// music on a thread), the scenes registered and the level prepared, the
// window and its renderer opened (SDL's offscreen driver, so that no display
// is needed), one frame stepped and drawn.
void BM_StartUpToFirstFrame(benchmark::State& state) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    for (auto _ : state) {
        auto resources = Scenes::LoadResources(Scenes::ResourceOptions{});
        engine::Engine e;
        runner::LevelOptions o;
        o.level = 3;
        o.seed = 5;
        runner::PrepareLevel(e, o, resources);
        sdl::WindowOptions wo;
        wo.width = kWidth;
        wo.height = kHeight;
        wo.vsync = false;
        wo.atlas = resources->atlas.get();
        wo.imageEffects = resources->imageEffects;
        auto opened = sdl::FrontEnd::Open(wo);
        if (!opened.frontEnd) {
            state.SkipWithError(opened.error.c_str());
            return;
        }
        opened.frontEnd->PollEvents(e);
        e.Step(kStep);
        opened.frontEnd->Draw(e);
        opened.frontEnd->Present();
    }
}
BENCHMARK(BM_StartUpToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
