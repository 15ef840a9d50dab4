#include "platform/sdl/SdlLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace sdl {

SdlLibrary::OpenResult SdlLibrary::Open(bool withVideo) {
    const unsigned flags = withVideo ? SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS : SDL_INIT_EVENTS;
    if (withVideo) SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    if (SDL_InitSubSystem(flags) != 0) {
        const std::string why = SDL_GetError();
        if (withVideo)
            return {nullptr, "no display: SDL could not start video (" + why +
                                 "); run it on a desktop, under xvfb-run, or with SDL_VIDEODRIVER=offscreen"};
        return {nullptr, "SDL could not start (" + why + ")"};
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
