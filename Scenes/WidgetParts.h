#pragma once
// The pieces every screen of the game builds its widgets from: a node with a
// rect, a sprite picture, and the sprite slider (a row that takes the
// pointer, its track, fill and knob). The level screen and the start screen
// each have a builder of their own on top of these.
#include <string>
#include <string_view>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/Slider.h"

namespace Scenes {

// A child with a rect at (x, y), w x h, in canvas units.
engine::GameObject& UiNode(engine::Engine& engine, std::string name, engine::GameObject* parent, float x, float y,
                           float w, float h);
// A child whose rect fills its parent's.
engine::GameObject& UiFill(engine::Engine& engine, std::string name, engine::GameObject* parent);
// A sprite on the object, nine-sliced when `slice` is above 0.
engine::ui::Image& UiPicture(engine::GameObject& obj, std::string_view sprite, int slice = 0);
// A slider row 48 units high; its track sits `sideInset` in from the row's ends.
// Range and value are the caller's.
engine::ui::Slider& SpriteSlider(engine::Engine& engine, std::string name, engine::GameObject* parent, float x, float y,
                                 float w, float sideInset);

}  // namespace Scenes
