#pragma once
// The atlas's sprites as textures on one renderer, uploaded on first use
// and kept by name. An unknown name draws nothing and is reported once.
#include <SDL.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/engine/SpriteAtlas.h"
#include "platform/sdl/SdlHandles.h"

namespace sdl {

struct SpriteTexture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    // Every pixel fully opaque: drawn without a tint's alpha, it can be copied
    // instead of blended, which the software renderer does several times faster.
    bool opaque = false;
};

class SpriteTextures {
public:
    SpriteTextures(SDL_Renderer& renderer, const engine::SpriteAtlas& atlas) : renderer_(renderer), atlas_(atlas) {}

    // Null texture for an empty or unknown name.
    SpriteTexture Get(std::string_view name);

    // Pictures made while the game runs (a player's photo), asked for names
    // the atlas lacks. Names must be unique to their picture: textures are kept by name.
    using Fallback = std::function<const engine::Image*(std::string_view name)>;
    void SetFallback(Fallback fallback) { fallback_ = std::move(fallback); }

    // An engine image as a texture (straight alpha, linear filtering).
    static TexturePtr Upload(SDL_Renderer& renderer, const engine::Image& image);

private:
    struct Entry {
        TexturePtr texture;
        int width = 0, height = 0;
        bool opaque = false;
    };
    SDL_Renderer& renderer_;
    const engine::SpriteAtlas& atlas_;
    Fallback fallback_;
    std::map<std::string, Entry, std::less<>> textures_;
    std::set<std::string, std::less<>> missing_;
};

}  // namespace sdl
