#pragma once
// The atlas's sprites as textures on one renderer, uploaded on first use
// and kept by name. An unknown name draws nothing and is reported once.
#include <SDL.h>

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "Assets/SpriteAtlas.h"
#include "platform/sdl/SdlHandles.h"

namespace sdl {

struct SpriteTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
};

class SpriteTextures {
public:
    SpriteTextures(SDL_Renderer& renderer, const Assets::SpriteAtlas& atlas) : renderer_(renderer), atlas_(atlas) {}

    // Null texture for an empty or unknown name.
    SpriteTexture Get(std::string_view name);

    // An engine image as a texture (straight alpha, linear filtering).
    static TexturePtr Upload(SDL_Renderer& renderer, const engine::Image& image);

private:
    struct Entry {
        TexturePtr texture;
        int width = 0, height = 0;
    };
    SDL_Renderer& renderer_;
    const Assets::SpriteAtlas& atlas_;
    std::map<std::string, Entry, std::less<>> textures_;
    std::set<std::string, std::less<>> missing_;
};

}  // namespace sdl
