/*
 * Gives a test an engine to fill and turns what it holds into pixels that can be compared. SetUp
 * builds from the bottom up: the SDL library, a surface, a renderer on that surface, an atlas of
 * flat coloured sprites, and the scene renderer that uses them. If the library or the scene
 * renderer will not open, the test is skipped, not failed. Frame draws the engine as it stands at
 * that moment, so a test can change something and call it again.
 */
#pragma once
// Draws an engine into a 540 x 960 surface with SDL's software renderer, so
// pixels can be checked without any display.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SpriteAtlas.h"
#include "platform/sdl/SceneRenderer.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/Window.h"

namespace sdltest {

// The same colour as the camera background set in SetUp. Tests read a pixel of this value as
// nothing drawn, so the two must change together.
constexpr uint32_t kBlue = 0xFF1020C0u;

inline engine::Image Solid(int w, int h, uint32_t argb) { return engine::Image(w, h, argb); }

class DrawFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto lib = sdl::SdlLibrary::Open(false);
        if (!lib.library) GTEST_SKIP() << lib.error;
        library = std::move(lib.library);
        surface.reset(SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888));
        ASSERT_TRUE(surface);
        renderer.reset(SDL_CreateSoftwareRenderer(surface.get()));
        ASSERT_TRUE(renderer);
        atlas.Add("Red", Solid(8, 8, 0xFFFF0000u));
        atlas.Add("Green", Solid(8, 8, 0xFF00FF00u));
        atlas.Add("White", Solid(8, 8, 0xFFFFFFFFu));
        atlas.Add("Blink0", Solid(8, 8, 0xFFFF0000u));
        atlas.Add("Blink1", Solid(8, 8, 0xFFFFFF00u));
        auto scene = sdl::SceneRenderer::Open(*renderer, atlas, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        if (!scene.renderer) GTEST_SKIP() << scene.error;
        draw = std::move(scene.renderer);
        camera = &e.CreateObject("Camera").AddComponent<engine::Camera>();
        camera->orthographicSize = 12;  // 40 canvas units per world unit
        camera->backgroundColor = engine::Color::Rgba8(0x10, 0x20, 0xC0);
    }

    // Draws and reads back the frame.
    engine::Image Frame() {
        draw->Draw(e, sdl::Viewport::Fit(540, 960, 540, 960));
        return sdl::ReadRendererPixels(*renderer);
    }

    // Members are destroyed in reverse order, so draw goes before the atlas and renderer it was
    // opened with, the renderer before its surface, and the library last.
    std::unique_ptr<sdl::SdlLibrary> library;
    std::unique_ptr<SDL_Surface, sdl::SurfaceDeleter> surface;
    std::unique_ptr<SDL_Renderer, sdl::RendererDeleter> renderer;
    engine::SpriteAtlas atlas;
    engine::Engine e;
    engine::Camera* camera = nullptr;
    std::unique_ptr<sdl::SceneRenderer> draw;
};

}  // namespace sdltest
