#pragma once
// Something a canvas draws: an image or a text. Holds the colour and whether
// it takes the pointer. A graphic that takes the pointer blocks everything
// under it even when fully transparent: that is how a dialog's backdrop
// keeps clicks off the menu behind it.
#include "platform/engine/Component.h"
#include "platform/engine/Image.h"

namespace engine::ui {

class Graphic : public Component {
public:
    Graphic() {
        needsStart_ = false;
        needsUpdate_ = false;
    }

    Color color;               // set by the scene and the game
    Color stateTint;           // set by a Selectable for its current look; multiplies color
    bool raycastTarget = true;

    Color DrawnColor() const {
        return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b, color.a * stateTint.a};
    }
};

}  // namespace engine::ui
