// The menu as the front end draws it: SDL's software renderer into memory,
// with the game's own art and font, so no display is needed. Set
// PF_SCREENSHOT_DIR to keep the frame as start_menu.png.
#ifdef PF_HAVE_SDL
#include <SDL.h>

#include <cstdlib>

#include "Scenes/LevelScreen.h"
#include "StartSceneFixture.h"
#include "platform/engine/Image.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/Window.h"

namespace starttest {
namespace {

struct Rgb {
    int r, g, b;
};

Rgb At(const engine::Image& img, float x, float y) {
    const uint32_t p = img.at(static_cast<int>(x), static_cast<int>(y));
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

class MenuDrawingTest : public StartSceneTest {
protected:
    void SetUp() override {
        auto lib = sdl::SdlLibrary::Open(false);
        if (!lib.library) GTEST_SKIP() << lib.error;
        library_ = std::move(lib.library);
        atlas_ = std::make_unique<engine::SpriteAtlas>(Assets::BuildSprites());
        surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888));
        ASSERT_TRUE(surface_);
        renderer_.reset(SDL_CreateSoftwareRenderer(surface_.get()));
        ASSERT_TRUE(renderer_);
        auto scene = sdl::SceneRenderer::Open(*renderer_, *atlas_, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        if (!scene.renderer) GTEST_SKIP() << scene.error;
        draw_ = std::move(scene.renderer);
        draw_->effects().Register(Scenes::CurtainEffect());
    }
    engine::Image Frame() {
        draw_->Draw(e(), sdl::Viewport::Fit(540, 960, 540, 960));
        return sdl::ReadRendererPixels(*renderer_);
    }
    engine::ui::Rect RectOf(const std::string& name) {
        return Named(name)->GetComponent<engine::ui::RectTransform>()->CanvasRect();
    }

private:
    std::unique_ptr<sdl::SdlLibrary> library_;
    std::unique_ptr<engine::SpriteAtlas> atlas_;
    std::unique_ptr<SDL_Surface, sdl::SurfaceDeleter> surface_;
    std::unique_ptr<SDL_Renderer, sdl::RendererDeleter> renderer_;
    std::unique_ptr<sdl::SceneRenderer> draw_;
};

TEST_F(MenuDrawingTest, TheMenuShowsItsTitleAndTealPlayButtonOverTheBackdrop) {
    Launch();
    const engine::Image loading = Frame();
    ui().EndLoading();
    ui().CloseHowToPlayUI();
    Step(2);
    const engine::Image menu = Frame();
    if (const char* dir = std::getenv("PF_SCREENSHOT_DIR")) sdl::WritePng(std::string(dir) + "/start_menu.png", menu);

    const engine::ui::Rect play = RectOf("OpenStageSettingsUI");
    // Left of the caption, on the button's face: the teal of the primary button.
    const Rgb face = At(menu, play.x + 24, play.y + play.height * 0.45f);
    EXPECT_GT(face.g, face.r + 60);
    EXPECT_GT(face.b, face.r + 40);
    // The caption is white on it.
    int white = 0;
    for (float x = play.x; x < play.x + play.width; x += 1) {
        const Rgb p = At(menu, x, play.y + play.height * 0.45f);
        white += p.r > 230 && p.g > 230 && p.b > 230;
    }
    EXPECT_GT(white, 6);
    // The loading overlay covered the same spot.
    const Rgb before = At(loading, play.x + 24, play.y + play.height * 0.45f);
    EXPECT_FALSE(before.g > before.r + 60 && before.b > before.r + 40);
    // The title logo's red letters sit at the top.
    int red = 0;
    for (float x = 30; x < 510; x += 2) {
        const Rgb p = At(menu, x, 130);
        red += p.r > 200 && p.g < 110 && p.b < 120;
    }
    EXPECT_GT(red, 5);
}

}  // namespace
}  // namespace starttest
#endif
