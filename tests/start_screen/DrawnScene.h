#pragma once
// The start scene as the front end draws it: SDL's software renderer into a
// 540 x 960 surface (one pixel a canvas unit) with the game's own art and
// font, so no display is needed. Set PF_SCREENSHOT_DIR to keep frames.
#ifdef PF_HAVE_SDL
#include <SDL.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "Assets/SpriteAtlas.h"
#include "Scenes/LevelScreen.h"
#include "StartSceneFixture.h"
#include "platform/engine/Image.h"
#include "platform/sdl/PngFile.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/Window.h"

namespace starttest {

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

inline Rgb PixelAt(const engine::Image& img, int x, int y) {
    const uint32_t p = img.at(x, y);
    return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF)};
}

// Relative luminance and contrast ratio as the accessibility guidelines define them.
inline double Luminance(double r, double g, double b) {
    const auto lin = [](double c) {
        c /= 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}
inline double Contrast(double l1, double l2) { return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05); }

class DrawnSceneTest : public StartSceneTest {
protected:
    void SetUp() override { OpenScreen(540, 960); }
    // The renderer into a surface of that many pixels (skipped without SDL or the font).
    void OpenScreen(int width, int height) {
        auto lib = sdl::SdlLibrary::Open(false);
        if (!lib.library) GTEST_SKIP() << lib.error;
        library_ = std::move(lib.library);
        atlas_ = std::make_unique<engine::SpriteAtlas>(Assets::BuildSprites());
        surface_.reset(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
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
    // Keeps the frame as NAME.png when PF_SCREENSHOT_DIR is set.
    static void Keep(const engine::Image& frame, const std::string& name) {
        if (const char* dir = std::getenv("PF_SCREENSHOT_DIR")) sdl::WritePng(std::string(dir) + "/" + name + ".png", frame);
    }
    engine::ui::Rect RectOf(const engine::GameObject& o) const {
        return o.GetComponent<engine::ui::RectTransform>()->CanvasRect();
    }
    // The menu as a returning player sees it, loading overlay and how-to-play gone.
    void ShowMenu() {
        ui().EndLoading();
        ui().CloseHowToPlayUI();
        Step(2);
    }

    std::unique_ptr<sdl::SdlLibrary> library_;
    std::unique_ptr<engine::SpriteAtlas> atlas_;
    std::unique_ptr<SDL_Surface, sdl::SurfaceDeleter> surface_;
    std::unique_ptr<SDL_Renderer, sdl::RendererDeleter> renderer_;
    std::unique_ptr<sdl::SceneRenderer> draw_;
};

}  // namespace starttest
#endif
