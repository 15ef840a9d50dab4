#pragma once
// Effects a UI image can be drawn with instead of its sprite, by name
// (ui::Image::shader): each paints a picture from the image's material
// parameters on the CPU. A picture is repainted only when a parameter it
// reads or the size changes. "Curtain" (the scene-change wipe, from
// "_CutOff" and "_Smoothing") is there from the start.
#include <SDL.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Image.h"
#include "platform/engine/Rendering.h"
#include "platform/sdl/SdlHandles.h"

namespace sdl {

class ImageEffects {
public:
    using Painter = std::function<void(engine::Image& target, const engine::Material& material)>;

    ImageEffects();

    // `parameters`: the material floats the painter reads.
    void Register(std::string name, std::vector<std::string> parameters, Painter painter);
    bool Has(std::string_view name) const { return effects_.find(name) != effects_.end(); }

    // The effect painted at that size (clamped to a sane range); null if unknown.
    SDL_Texture* Texture(SDL_Renderer& renderer, std::string_view name, int width, int height,
                         const engine::Material& material);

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
};

}  // namespace sdl
