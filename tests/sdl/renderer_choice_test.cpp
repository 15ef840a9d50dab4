// Which renderer draws the window: GL where a GPU is behind it, SDL's
// software renderer where GL would run on the CPU. The X server cases run
// under a bare X server (Xvfb, registered in CMakeLists.txt) and skip elsewhere.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "platform/sdl/RendererChoice.h"
#include "platform/sdl/SdlLibrary.h"
#include "platform/sdl/Window.h"

namespace {

TEST(RendererChoice, ParsesTheFlagsWordsAndRefusesOthers) {
    const struct {
        const char* text;
        bool ok;
        sdl::RendererKind kind;
    } cases[] = {
        {"auto", true, sdl::RendererKind::Automatic},
        {"software", true, sdl::RendererKind::Software},
        {"gpu", true, sdl::RendererKind::Gpu},
        {"GPU", false, sdl::RendererKind::Gpu},
        {"opengl", false, sdl::RendererKind::Gpu},
        {"", false, sdl::RendererKind::Gpu},
        {"software ", false, sdl::RendererKind::Gpu},
    };
    for (const auto& c : cases) {
        sdl::RendererKind out = sdl::RendererKind::Gpu;
        EXPECT_EQ(sdl::ParseRendererKind(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.kind) << c.text;  // unchanged when refused
    }
}

TEST(RendererChoice, TellsSoftwareRasterizersFromGpusByTheirGlName) {
    const struct {
        const char* name;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.7, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"swrast", true},
        {"Example Graphics 620 (KBL GT2)", false},
        {"Example GPU 9000/PCIe/SSE2", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(sdl::NamesSoftwareRasterizer(c.name), c.software) << c.name;
}

TEST(RendererChoice, SoftwareGlAskedForInTheEnvironmentCountsAsNoGpu) {
    // Before any video is up: only the environment can answer.
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    EXPECT_TRUE(sdl::DisplayLacksGpu());
    ::setenv("LIBGL_ALWAYS_SOFTWARE", "0", 1);
    ::setenv("GALLIUM_DRIVER", "llvmpipe", 1);
    EXPECT_TRUE(sdl::DisplayLacksGpu());
    ::unsetenv("GALLIUM_DRIVER");
    EXPECT_FALSE(sdl::DisplayLacksGpu());
    ::unsetenv("LIBGL_ALWAYS_SOFTWARE");
}

std::string RendererName(sdl::RendererKind kind) {
    sdl::WindowOptions options;
    options.width = 180;
    options.height = 320;
    options.renderer = kind;
    auto opened = sdl::Window::Open(options);
    if (!opened.window) return "no window: " + opened.error;
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(&opened.window->renderer(), &info);
    return info.name ? info.name : "";
}

// An X server that offers no direct rendering, as a virtual machine's or a
// remote desktop's: GL there is drawn by the CPU, so the window is not.
TEST(RendererChoiceX11, AWindowOnAnXServerWithoutDirectRenderingDrawsInSoftware) {
    auto lib = sdl::SdlLibrary::Open(true);
    if (!lib.library) GTEST_SKIP() << lib.error;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::string(driver) != "x11") GTEST_SKIP() << "not on an X server";
    EXPECT_TRUE(sdl::DisplayLacksGpu());
    EXPECT_EQ(RendererName(sdl::RendererKind::Automatic), "software");
    EXPECT_EQ(RendererName(sdl::RendererKind::Software), "software");
    // Forced GL is GL where the machine has one (a bare server may have none at all).
    const std::string forced = RendererName(sdl::RendererKind::Gpu);
    EXPECT_TRUE(forced == "opengl" || forced == "opengles2" || forced == "software") << forced;
}

}  // namespace
