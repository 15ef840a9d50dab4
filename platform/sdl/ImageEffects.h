#pragma once
// Effects a UI image can be drawn with instead of its sprite, by name
// (ui::Image::shader): each paints a picture from the image's material
// parameters on the CPU. A picture is repainted only when a parameter it
// reads or the size changes. None is there from the start: the game
// registers its own (WindowOptions::imageEffects); an image naming an
// unknown effect is drawn as a plain image.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Image.h"
#include "platform/engine/ImageEffect.h"
#include "platform/engine/Rendering.h"
#include "platform/sdl/SdlHandles.h"

namespace sdl {

class ImageEffects {
public:
    using Painter = engine::ImageEffect::Painter;

    // `parameters`: the material floats the painter reads. A name registered
    // again replaces the effect; one registered without a painter is removed.
    void Register(std::string name, std::vector<std::string> parameters, Painter painter);
    void Register(engine::ImageEffect effect) {
        Register(std::move(effect.name), std::move(effect.parameters), std::move(effect.painter));
    }
    bool Has(std::string_view name) const { return effects_.find(name) != effects_.end(); }

    // The effect painted at that size (clamped to a sane range); null if unknown.
    SDL_Texture* Texture(SDL_Renderer& renderer, std::string_view name, int width, int height,
                         const engine::Material& material);
    // Pictures painted so far, all effects together: a texture painted again shows something new.
    uint64_t paints() const { return paints_; }

private:
    struct Effect {
        std::vector<std::string> parameters;
        Painter painter;
        // The last picture.
        TexturePtr texture;
        engine::Image image;
        std::vector<float> values;
        bool painted = false;
    };
    std::map<std::string, Effect, std::less<>> effects_;
    uint64_t paints_ = 0;
};

}  // namespace sdl
