// The back of the world held as one picture must not change a pixel: a level
// drawn every frame (so its scenery settles into the picture) matches the
// same frames drawn from nothing, and a settled sprite that moves shows at once.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "Scenes/GameResources.h"
#include "runner/HeadlessRunner.h"
#include "platform/engine/Rendering.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/Window.h"
#include "platform/sdl/WorldLayer.h"

namespace windowtest {
namespace {

// A software renderer on a surface in memory, with its own scene renderer.
struct Target {
    std::unique_ptr<SDL_Surface, sdl::SurfaceDeleter> surface;
    std::unique_ptr<SDL_Renderer, sdl::RendererDeleter> renderer;
    std::unique_ptr<sdl::SceneRenderer> scene;

    Target(int w, int h, const Scenes::GameResources& resources) {
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
        if (surface) renderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
        if (!renderer) return;
        const sdl::WindowOptions fonts;
        scene = sdl::SceneRenderer::Open(*renderer, *resources.atlas, fonts.fontPath, fonts.boldFontPath).renderer;
        if (scene)
            for (const engine::ImageEffect& effect : resources.imageEffects) scene->effects().Register(effect);
    }
    ~Target() {
        scene.reset();
        renderer.reset();
    }
    engine::Image Draw(const engine::Engine& e) {
        scene->Draw(e, sdl::Viewport::Fit(surface->w, surface->h, engine::ui::Canvas::kWidth, engine::ui::Canvas::kHeight));
        return sdl::ReadRendererPixels(*renderer);
    }
};

int DifferentPixels(const engine::Image& a, const engine::Image& b) {
    int n = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
    return n;
}

class WorldLayerDrawn : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        auto lib = sdl::SdlLibrary::Open(false);
        ASSERT_TRUE(lib.library) << lib.error;
        library = std::move(lib.library);
        Scenes::ResourceOptions ro;
        ro.audio = false;
        resources = Scenes::LoadResources(ro);
        runner::LevelOptions o;
        o.level = 10;
        o.seed = 3;
        runner::PrepareLevel(e, o, resources);
    }
    // The same frame drawn by a renderer that has drawn nothing before.
    engine::Image Fresh() {
        Target t(GetParam().first, GetParam().second, *resources);
        return t.Draw(e);
    }

    std::unique_ptr<sdl::SdlLibrary> library;
    std::shared_ptr<const Scenes::GameResources> resources;
    engine::Engine e;
};

}  // namespace

TEST_P(WorldLayerDrawn, MatchesAFrameDrawnFromNothing) {
    Target kept(GetParam().first, GetParam().second, *resources);
    ASSERT_TRUE(kept.scene);
    for (int frame = 1; frame <= sdl::WorldLayer::kSettleFrames + 12; ++frame) {
        e.Step(1.0f / 60);
        const engine::Image drawn = kept.Draw(e);
        if (frame < sdl::WorldLayer::kSettleFrames - 2 && frame % 8 != 0) continue;
        ASSERT_EQ(DifferentPixels(drawn, Fresh()), 0) << "frame " << frame;
    }

    // The backdrop has settled into the picture; moved, it must show moved.
    engine::SpriteRenderer* back = nullptr;
    for (engine::SpriteRenderer* sr : e.FindObjectsOfType<engine::SpriteRenderer>())
        if (sr->sprite == Assets::SpriteNames::LevelBackdrop) back = sr;
    ASSERT_NE(back, nullptr);
    back->gameObject().transform().localPosition.x += 0.5f;
    const engine::Image moved = kept.Draw(e);
    EXPECT_EQ(DifferentPixels(moved, Fresh()), 0);
    back->color.a = 0.5f;  // and drawn see-through, over the background
    EXPECT_EQ(DifferentPixels(kept.Draw(e), Fresh()), 0);
}

// 9:16, wider (bars at the sides), taller (bars above and below).
INSTANTIATE_TEST_SUITE_P(Outputs, WorldLayerDrawn,
                         ::testing::Values(std::pair{540, 960}, std::pair{700, 960}, std::pair{540, 1100}));

}  // namespace windowtest
