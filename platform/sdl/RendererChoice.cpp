#include "platform/sdl/RendererChoice.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

namespace sdl {
namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool EnvironmentOn(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return false;
    const std::string v = Lower(value);
    return v != "0" && v != "false" && v != "no";
}

// The software rasterizers a GL library picks by this variable when asked to.
bool SoftwareGlNamedByEnvironment() {
    if (EnvironmentOn("LIBGL_ALWAYS_SOFTWARE")) return true;
    const char* driver = std::getenv("GALLIUM_DRIVER");
    return driver && NamesSoftwareRasterizer(driver);
}

#ifndef __EMSCRIPTEN__
// Asks the X server SDL talks to (the same DISPLAY) whether it offers direct
// rendering: without DRI3 or DRI2 a GL client can only draw with the CPU. The
// display library is the copy SDL has loaded already; a second connection
// costs a round trip or two.
bool XServerWithoutDirectRendering() {
    void* x11 = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!x11) return false;
    using Open = void* (*)(const char*);
    using Query = int (*)(void*, const char*, int*, int*, int*);
    using Close = int (*)(void*);
    Open open = nullptr;
    Query query = nullptr;
    Close close = nullptr;
    void* symbols[3] = {::dlsym(x11, "XOpenDisplay"), ::dlsym(x11, "XQueryExtension"), ::dlsym(x11, "XCloseDisplay")};
    bool lacks = false;
    if (symbols[0] && symbols[1] && symbols[2]) {
        std::memcpy(&open, &symbols[0], sizeof open);
        std::memcpy(&query, &symbols[1], sizeof query);
        std::memcpy(&close, &symbols[2], sizeof close);
        if (void* display = open(nullptr)) {
            int opcode = 0, event = 0, error = 0;
            lacks = !query(display, "DRI3", &opcode, &event, &error) && !query(display, "DRI2", &opcode, &event, &error);
            close(display);
        }
    }
    ::dlclose(x11);
    return lacks;
}
#endif

}  // namespace

bool ParseRendererKind(std::string_view text, RendererKind& out) {
    if (text == "auto") out = RendererKind::Automatic;
    else if (text == "software") out = RendererKind::Software;
    else if (text == "gpu") out = RendererKind::Gpu;
    else return false;
    return true;
}

bool DisplayLacksGpu() {
    if (SoftwareGlNamedByEnvironment()) return true;
#ifdef __EMSCRIPTEN__
    return false;
#else
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0 && XServerWithoutDirectRendering();
#endif
}

bool NamesSoftwareRasterizer(std::string_view glRenderer) {
    const std::string name = Lower(glRenderer);
    for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(software) != std::string::npos) return true;
    return false;
}

bool DrawnBySoftwareGl(SDL_Renderer& renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(&renderer, &info) != 0 || !info.name || std::strncmp(info.name, "opengl", 6) != 0) return false;
    // The GL renderer leaves its context current once made.
    using GetString = const unsigned char* (*)(unsigned);
    void* symbol = SDL_GL_GetProcAddress("glGetString");
    if (!symbol) return false;
    GetString getString = nullptr;
    std::memcpy(&getString, &symbol, sizeof getString);
    constexpr unsigned kGlRenderer = 0x1F01;
    const unsigned char* name = getString(kGlRenderer);
    return name && NamesSoftwareRasterizer(reinterpret_cast<const char*>(name));
}

void LimitSoftwareGlThreads() {
#ifndef __EMSCRIPTEN__
    ::setenv("LP_NUM_THREADS", "2", 0);
#endif
}

}  // namespace sdl
