// Two engines drawn into the halves of one output, and a third over both:
// a see-through camera keeps what lies under its scene, an opaque one
// covers it. Drawn with SDL's software renderer into a landscape surface.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SpriteAtlas.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/SplitView.h"
#include "platform/sdl/Window.h"

namespace sdltest {
namespace {

// The output is wider than tall, and the sample points at x 50 and 350 rely on the halves lying
// side by side. Colours are 0xAARRGGBB words compared whole, so a pixel with the right colour but
// another alpha fails too.
constexpr int kWidth = 400, kHeight = 300, kStrip = 20;
constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kWhite = 0xFFFFFFFFu, kBlack = 0xFF000000u,
                   kGrey = 0xFF808080u;

// The left and right engines get nothing but this camera, so a pixel sampled in a half is that
// engine's background or whatever the third scene put over it.
void Camera(engine::Engine& e, engine::Color background) {
    e.CreateObject("Camera").AddComponent<engine::Camera>().backgroundColor = background;
}

TEST(SplitView, HalvesTheirOwnAndTheSceneOverBothSeesThroughItsCamera) {
    auto lib = sdl::SdlLibrary::Open(false);
    if (!lib.library) GTEST_SKIP() << lib.error;
    // Declared before the renderer, so it is destroyed after it: the software renderer draws
    // straight into this surface's pixels.
    std::unique_ptr<SDL_Surface, sdl::SurfaceDeleter> surface(
        SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888));
    ASSERT_TRUE(surface);
    std::unique_ptr<SDL_Renderer, sdl::RendererDeleter> renderer(SDL_CreateSoftwareRenderer(surface.get()));
    ASSERT_TRUE(renderer);
    engine::SpriteAtlas atlas;
    auto scene = sdl::SceneRenderer::Open(*renderer, atlas, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                          "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
    if (!scene.renderer) GTEST_SKIP() << scene.error;

    // Both passes share the surface and renderer but build fresh engines, so only the third
    // camera's background differs between them.
    for (const bool seeThrough : {true, false}) {
        SCOPED_TRACE(seeThrough ? "see-through" : "opaque");
        engine::Engine left, right, over;
        Camera(left, engine::Color{1, 0, 0, 1});
        Camera(right, engine::Color{0, 1, 0, 1});
        // Alpha 0 lets the halves through; 128 in each channel is 0x80, which is kGrey with full
        // alpha.
        Camera(over, seeThrough ? engine::Color{0, 0, 0, 0} : engine::Color::Rgba8(128, 128, 128));
        // A white strip along the top of the canvas over both.
        engine::GameObject& canvas = over.CreateObject("Canvas");
        canvas.AddComponent<engine::ui::Canvas>();
        engine::GameObject& strip = over.CreateObject("Strip", &canvas);
        strip.AddComponent<engine::ui::RectTransform>().SetTopLeft(0, 0, engine::ui::Canvas::kWidth, 64);
        strip.AddComponent<engine::ui::Image>().color = engine::Color{1, 1, 1, 1};

        const sdl::SplitLayout layout = sdl::SplitLayout::Arrange(kWidth, kHeight, kStrip, engine::ui::Canvas::kHeight);
        ASSERT_FALSE(layout.stacked);
        sdl::SplitView view(*renderer, *scene.renderer);
        ASSERT_TRUE(view.Draw(left, right, &over, layout, false));
        const engine::Image drawn = sdl::ReadRendererPixels(*renderer);
        ASSERT_EQ(drawn.width, kWidth);
        EXPECT_EQ(drawn.at(50, 150), seeThrough ? kRed : kGrey) << "left half";
        EXPECT_EQ(drawn.at(350, 150), seeThrough ? kGreen : kGrey) << "right half";
        // Row 10 is the middle of the 20-pixel strip, where neither half draws, so black shows
        // through. Column 50 is beside the white strip, not on it; column 200 in the next check is
        // on it.
        EXPECT_EQ(drawn.at(50, kStrip / 2), seeThrough ? kBlack : kGrey) << "the strip the halves leave";
        EXPECT_EQ(drawn.at(kWidth / 2, 5), kWhite) << "the scene over both";
    }
}

}  // namespace
}  // namespace sdltest
