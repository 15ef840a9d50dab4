#include "platform/sdl/SdlLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdarg>
#include <cstring>

#include "platform/sdl/LibraryHook.h"

namespace sdl {
namespace {

constexpr const char* kNoDisplayAdvice = "; run it on a desktop, under xvfb-run, or with SDL_VIDEODRIVER=offscreen";

// With no display to open, SDL falls back to a driver that shows nothing; a
// window nobody can see is only wanted when it was asked for by name.
bool FellBackToInvisibleDriver() {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked && *asked) return false;
    const char* got = SDL_GetCurrentVideoDriver();
    return got && (std::strcmp(got, "offscreen") == 0 || std::strcmp(got, "dummy") == 0);
}

// The Wayland client library prints to stderr when it finds no compositor
// ("XDG_RUNTIME_DIR is invalid or not set"), although SDL only probes it on
// the way to its other drivers. Whether there is a display is ours to say, once.
extern "C" void QuietWaylandLog(const char*, va_list) {}

void QuietDisplayLibraries() {
#ifndef __EMSCRIPTEN__  // the browser loads no system libraries, and has none to quiet
    using SetHandler = void (*)(void (*)(const char*, va_list));
    static const bool done =
        SetLibraryHandler<SetHandler>("libwayland-client.so.0", "wl_log_set_handler_client", &QuietWaylandLog);
    (void)done;
#endif
}

}  // namespace

SdlLibrary::OpenResult SdlLibrary::Open(bool withVideo) {
    const unsigned flags = withVideo ? SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS : SDL_INIT_EVENTS;
#ifdef PF_SDL_LOADED_LATE
    // Every SDL call below would quietly do nothing without the libraries: say so once, here.
    if (std::string why; !api::Load(&why)) return {nullptr, why + " (install libsdl2-2.0-0 and libsdl2-ttf-2.0-0)"};
#endif
    if (withVideo) {
        SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
        QuietDisplayLibraries();
    }
    if (SDL_InitSubSystem(flags) != 0) {
        const std::string why = SDL_GetError();
        if (withVideo) return {nullptr, "no display: SDL could not start video (" + why + ")" + kNoDisplayAdvice};
        return {nullptr, "SDL could not start (" + why + ")"};
    }
    if (withVideo && FellBackToInvisibleDriver()) {
        const std::string got = SDL_GetCurrentVideoDriver();
        SDL_QuitSubSystem(flags);
        return {nullptr, "no display: no X11 or Wayland display to open (SDL fell back to its " + got + " driver)" +
                             kNoDisplayAdvice};
    }
    if (TTF_Init() != 0) {
        const std::string why = TTF_GetError();
        SDL_QuitSubSystem(flags);
        return {nullptr, "SDL_ttf could not start (" + why + "); install libsdl2-ttf-2.0-0"};
    }
    return {std::unique_ptr<SdlLibrary>(new SdlLibrary(flags)), {}};
}

SdlLibrary::~SdlLibrary() {
    TTF_Quit();
    SDL_QuitSubSystem(flags_);
}

}  // namespace sdl
