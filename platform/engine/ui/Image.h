#pragma once
// A UI image: a sprite stretched over the widget's rect, or a plain
// rectangle of `color` when there is no sprite.
#include <string>

#include "platform/engine/Rendering.h"
#include "platform/engine/ui/Graphic.h"

namespace engine::ui {

class Image : public Graphic {
public:
    Image() = default;
    explicit Image(SpriteId s) { sprite = std::move(s); }

    SpriteId sprite;
    // Set by a Selectable with sprite-swap looks; drawn instead of `sprite` when not empty.
    SpriteId stateSprite;
    // Nine-slice border in sprite pixels (0: the whole sprite stretches). The
    // corners keep their size, in canvas units equal to sprite pixels.
    int sliceBorder = 0;
    // Keep the sprite's proportions, centred in the rect.
    bool preserveAspect = false;

    // An effect drawn from the material's float parameters instead of the
    // sprite (empty: none). The front end knows the effects by name, e.g. the
    // curtain, which reads "_CutOff" and "_Smoothing".
    std::string shader;
    Material material;

    const SpriteId& DrawnSprite() const { return stateSprite.empty() ? sprite : stateSprite; }
};

}  // namespace engine::ui
