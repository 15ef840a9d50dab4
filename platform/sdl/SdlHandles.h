/*
 * Gives each kind of SDL object a unique_ptr whose stateless deleter calls the matching SDL
 * function, and only for a non-null pointer.
 */
#pragma once
// Owning handles for SDL objects, so nothing is freed by hand.
#include <SDL.h>
#include <SDL_ttf.h>

#include <memory>

namespace sdl {

struct TextureDeleter {
    void operator()(SDL_Texture* t) const { SDL_DestroyTexture(t); }
};
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
// Fonts must be closed before TTF_Quit, so a FontPtr may not outlive the SdlLibrary.
struct FontDeleter {
    void operator()(TTF_Font* f) const { TTF_CloseFont(f); }
};
// Destroying a renderer also frees its textures, so each TexturePtr must go before its
// RendererPtr.
struct RendererDeleter {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct ControllerDeleter {
    void operator()(SDL_GameController* c) const { SDL_GameControllerClose(c); }
};

using TexturePtr = std::unique_ptr<SDL_Texture, TextureDeleter>;
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
using FontPtr = std::unique_ptr<TTF_Font, FontDeleter>;
using RendererPtr = std::unique_ptr<SDL_Renderer, RendererDeleter>;
using WindowPtr = std::unique_ptr<SDL_Window, WindowDeleter>;
using ControllerPtr = std::unique_ptr<SDL_GameController, ControllerDeleter>;

}  // namespace sdl
