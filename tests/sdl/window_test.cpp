// The whole front end in a real window on SDL's dummy video driver: it
// opens, draws a few frames of a scene, and the pixels are what they should be.
#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/sdl/FrontEnd.h"
#include "platform/sdl/PngFile.h"
#include "tests/support/TempFolder.h"

using namespace engine;

// Builds a small scene in which each sampled point has one plain colour, runs three frames through
// the front end, then compares the pixels read back with those in a saved screenshot. Without
// video the test skips rather than fails.
TEST(FrontEndWindow, OpensDrawsAndReadsBack) {
    engine::SpriteAtlas atlas;
    atlas.Add("Red", engine::Image(4, 4, 0xFFFF0000u));
    sdl::WindowOptions options;
    options.width = 270;
    options.height = 480;
    // Presenting need not wait for the display's refresh.
    options.vsync = false;
    options.atlas = &atlas;
    auto opened = sdl::FrontEnd::Open(options);
    if (!opened.frontEnd) GTEST_SKIP() << "no video here: " << opened.error;
    sdl::FrontEnd& fe = *opened.frontEnd;

    Engine e;
    auto& cam = e.CreateObject("Camera").AddComponent<Camera>();
    cam.orthographicSize = 12;
    cam.backgroundColor = Color::Rgba8(0, 0, 255);
    auto& sr = e.CreateObject("Sprite").AddComponent<SpriteRenderer>("Red");
    sr.width = sr.height = 4;
    GameObject& canvas = e.CreateObject("Canvas");
    canvas.AddComponent<ui::Canvas>();
    GameObject& bar = e.CreateObject("Bar", &canvas);
    // The bar starts at the canvas's top left corner and is drawn over the camera's blue, which is
    // why pixel (2, 2) is expected to be green.
    bar.AddComponent<ui::RectTransform>().SetTopLeft(0, 0, 540, 100);
    bar.AddComponent<ui::Image>().color = {0, 1, 0, 1};
    GameObject& label = e.CreateObject("Label", &bar);
    label.AddComponent<ui::RectTransform>().Stretch();
    label.AddComponent<ui::Text>("Pillfall");

    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(fe.PollEvents(e));
        e.Step(1.0f / 60);
        fe.Draw(e);
        // The third frame is drawn but not presented: SDL leaves the back buffer's contents
        // undefined after a present, so the pixels have to be read before it.
        if (i < 2) fe.Present();
    }
    const engine::Image img = fe.window().ReadPixels();
    ASSERT_FALSE(img.empty());
    const int w = img.width, h = img.height;  // the window's pixels, letterboxed to the canvas
    EXPECT_EQ(img.at(w / 2, h / 2), 0xFFFF0000u);
    // Four rows above the bottom edge is clear of both sprite and bar, leaving the camera's
    // background.
    EXPECT_EQ(img.at(w / 2, h - 4), 0xFF0000FFu);
    EXPECT_EQ(img.at(2, 2), 0xFF00FF00u);

    const testsupport::TempFolder folder("sdl-window");
    const std::string path = folder.File("shot.png");
    std::string error;
    // Nothing is drawn between ReadPixels and this call, so both see the same frame and can be
    // compared exactly.
    ASSERT_TRUE(fe.SaveScreenshot(path, &error)) << error;
    // Written without an alpha channel (the screen is opaque), every pixel as read back.
    png_image png;
    // libpng's simplified reader needs the struct zeroed and its version set before the first
    // call.
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str())) << png.message;
    // Here the format still describes the file; the next assignment replaces it with the layout
    // wanted in memory, so this check has to come first.
    EXPECT_EQ(png.format & PNG_FORMAT_FLAG_ALPHA, 0u);
    png.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB words on a little-endian machine
    engine::Image saved(static_cast<int>(png.width), static_cast<int>(png.height));
    // A row stride of 0 means tightly packed rows, which fits four bytes per pixel in the image's
    // words. libpng fills in full alpha for a file that has none, so the comparison below covers
    // alpha as well.
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, saved.pixels.data(), 0, nullptr)) << png.message;
    ASSERT_EQ(saved.width, w);
    ASSERT_EQ(saved.height, h);
    EXPECT_TRUE(saved.pixels == img.pixels);
}

TEST(PngFile, WritesWholeFilesAndReportsFailures) {
    const testsupport::TempFolder folder("png");
    const std::filesystem::path dir = folder.path();
    const std::string path = (dir / "png_test.png").string();
    engine::Image img(3, 2, 0x80FF0000u);
    ASSERT_TRUE(sdl::WritePng(path, img));
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    // A PNG's first byte is not a letter, so its name starts at index 1.
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    EXPECT_EQ(sig[1], 'P');
    EXPECT_EQ(sig[2], 'N');
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));
    std::filesystem::remove(path);

    std::string error;
    EXPECT_FALSE(sdl::WritePng((dir / "no-such-dir" / "x.png").string(), img, &error));
    EXPECT_FALSE(error.empty());
    // The message from the failed write above is still in error, so only the return value says
    // anything about the empty image.
    EXPECT_FALSE(sdl::WritePng(path, engine::Image(), &error));
}
