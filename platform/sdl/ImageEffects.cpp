#include "platform/sdl/ImageEffects.h"

#include <algorithm>

namespace sdl {
namespace {
constexpr int kMaxSide = 2048;
}

void ImageEffects::Register(std::string name, std::vector<std::string> parameters, Painter painter) {
    if (!painter) {
        effects_.erase(name);
        return;
    }
    Effect& e = effects_[std::move(name)];
    e = Effect{};
    e.parameters = std::move(parameters);
    e.painter = std::move(painter);
}

SDL_Texture* ImageEffects::Texture(SDL_Renderer& renderer, std::string_view name, int width, int height,
                                   const engine::Material& material) {
    auto it = effects_.find(name);
    if (it == effects_.end()) return nullptr;
    Effect& e = it->second;
    width = std::clamp(width, 1, kMaxSide);
    height = std::clamp(height, 1, kMaxSide);
    std::vector<float> values;
    for (const std::string& p : e.parameters) values.push_back(material.GetFloat(p));
    const bool resized = !e.texture || e.image.width != width || e.image.height != height;
    if (!resized && e.painted && values == e.values) return e.texture.get();
    if (resized) {
        e.image = engine::Image(width, height);
        e.texture.reset(
            SDL_CreateTexture(&renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height));
        if (!e.texture) return nullptr;
        SDL_SetTextureBlendMode(e.texture.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.texture.get(), SDL_ScaleModeLinear);
    }
    e.painter(e.image, material);
    SDL_UpdateTexture(e.texture.get(), nullptr, e.image.pixels.data(), width * 4);
    e.values = std::move(values);
    e.painted = true;
    ++paints_;
    return e.texture.get();
}

}  // namespace sdl
